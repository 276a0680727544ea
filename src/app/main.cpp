/*
 * Hands the arguments after the program name and the standard streams to RunHost.
 */
#include <iostream>
#include <string_view>
#include <vector>

#include "app/host.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return ink::RunHost(args, std::cout, std::cerr);
}
