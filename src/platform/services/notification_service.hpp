#pragma once

#include <cstdint>
#include <string>

namespace ink {

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;  // the service's default importance; every other option off
};

struct Notification {
  std::string title;
  std::string text;
  std::int64_t fireTime = 0;  // seconds since the Unix epoch, local clock
};

// The device's local notifications: reminders scheduled for a time, shown by the system when it
// comes, whether the game runs or not.
class NotificationService {
 public:
  virtual ~NotificationService() = default;
  virtual void RegisterChannel(const NotificationChannel& channel) = 0;
  virtual void Send(const Notification& notification, const std::string& channelId) = 0;
  virtual void CancelAllDisplayed() = 0;
  virtual void CancelAllScheduled() = 0;
};

}  // namespace ink
