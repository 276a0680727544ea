#pragma once

// The preference store's durability trial, shared by its tests and its benchmark (bench/store.cpp):
// a writer killed with SIGKILL at a random moment must lose no write that had returned.

#include <filesystem>
#include <string>

namespace ink::support {

// Removes a store file and its journals.
void RemoveStoreFiles(const std::filesystem::path& path);

// Runs `trials` durability trials on the store at `path`, with kill moments drawn from `seed`. In each,
// a child process opens the store and writes "Counter" = its stored value + 1, + 2, ..., reporting
// each value whose write has returned; it is killed with SIGKILL at the drawn moment (possibly while
// it is still creating or opening the store). The store must then reopen cleanly (on disk, with no
// warning) and hold the last value reported, or the one after it (whose write may have committed
// just before the kill). Every tenth trial starts from no file and kills early, so some kills land
// while the store is being created or set up. Returns the first failure (with its trial and kill
// moment), or an empty text.
std::string RunKillTrials(const std::filesystem::path& path, int trials, unsigned seed);

}  // namespace ink::support
