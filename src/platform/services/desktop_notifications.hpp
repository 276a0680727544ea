#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/clock.hpp"
#include "platform/services/notification_service.hpp"

struct sd_bus;

namespace ink {

class Log;

// Where the desktop keeps the reminders it has been asked to schedule: a table of the progress
// database (the host adapts the preference store to it), so that a schedule and its cancel survive
// the process being killed.
class ReminderStorage {
 public:
  struct Entry {
    std::int64_t id = 0;
    std::string channelId;
    Notification notification;
  };
  virtual ~ReminderStorage() = default;
  virtual std::vector<Entry> Scheduled() const = 0;  // oldest first
  virtual void Add(const std::string& channelId, const Notification& notification) = 0;
  virtual void Remove(std::int64_t id) = 0;
  virtual void Clear() = 0;
};

// Puts a notification on the desktop now.
class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  // The shown notification's id; none when it could not be shown.
  virtual std::optional<std::uint32_t> Show(const std::string& title, const std::string& text) = 0;
  virtual void Close(std::uint32_t id) = 0;
};

// The freedesktop notification interface (org.freedesktop.Notifications) on the user's session bus.
// With no session bus (CI, a console) it logs one warning at the first notification and shows
// nothing from then on.
class SessionBusNotifier final : public DesktopNotifier {
 public:
  explicit SessionBusNotifier(Log& log) : log_(log) {}
  ~SessionBusNotifier() override;
  std::optional<std::uint32_t> Show(const std::string& title, const std::string& text) override;
  void Close(std::uint32_t id) override;

 private:
  bool Connect();
  Log& log_;
  sd_bus* bus_ = nullptr;
  bool hasTried_ = false;
};

// The desktop's local notifications: Send keeps the reminder in the storage; DeliverDue, which the
// host calls while the game runs (also while it is minimised), shows each reminder whose fire time
// has come and takes it off the schedule. Cancelling the displayed ones closes what it showed.
class DesktopNotificationService final : public NotificationService {
 public:
  DesktopNotificationService(ReminderStorage& storage, const Clock& clock, DesktopNotifier& notifier)
      : storage_(storage), clock_(clock), notifier_(notifier) {}

  void RegisterChannel(const NotificationChannel& channel) override;
  void Send(const Notification& notification, const std::string& channelId) override;
  void CancelAllDisplayed() override;
  void CancelAllScheduled() override;
  void DeliverDue();

 private:
  ReminderStorage& storage_;
  const Clock& clock_;
  DesktopNotifier& notifier_;
  std::vector<NotificationChannel> channels_;
  std::vector<std::uint32_t> shown_;
};

}  // namespace ink
