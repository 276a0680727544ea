/*
 * Keeps reminders in storage until their time comes, then shows them through the session bus. Send
 * only stores; DeliverDue compares the stored fire times with the clock, takes due entries off the
 * schedule and passes them to the notifier. The ids that come back collect in shown_, which is
 * what CancelAllDisplayed later closes. The bus connection is opened lazily by the first Show.
 */
#include "platform/services/desktop_notifications.hpp"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstring>

#include "platform/base/log.hpp"

namespace ink {
namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kAppName = "inkbounce";
constexpr int kDefaultTimeout = -1;  // the server's own
}  // namespace

// Flushing first lets queued messages leave before the connection closes; a null bus_ is accepted.
SessionBusNotifier::~SessionBusNotifier() {
  sd_bus_flush_close_unref(bus_);
}

bool SessionBusNotifier::Connect() {
  // One attempt is made per notifier. A failure leaves bus_ null, so later calls return false
  // without a second warning.
  if (!hasTried_) {
    hasTried_ = true;
    if (const int code = sd_bus_open_user(&bus_); code < 0) {
      bus_ = nullptr;
      log_.Warning(std::string("Notifications: no session bus (") + strerror(-code) +
                   "); reminders that come due are not shown");
    }
  }
  return bus_ != nullptr;
}

std::optional<std::uint32_t> SessionBusNotifier::Show(const std::string& title, const std::string& text) {
  if (!Connect()) {
    return std::nullopt;
  }
  sd_bus_error error = SD_BUS_ERROR_NULL;
  // In the call below, 0u means no earlier notification is replaced, and the two bare zeros are
  // the element counts of the empty actions and hints, so no elements follow them.
  sd_bus_message* reply = nullptr;
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout) -> id
  const int code =
      sd_bus_call_method(bus_, kService, kPath, kInterface, "Notify", &error, &reply, "susssasa{sv}i",
                         kAppName, 0u, "", title.c_str(), text.c_str(), 0, 0, kDefaultTimeout);
  std::optional<std::uint32_t> id;
  std::uint32_t shown = 0;
  if (code >= 0 && sd_bus_message_read(reply, "u", &shown) >= 0) {
    id = shown;
  } else {
    log_.Warning(std::string("Notifications: the desktop did not show a reminder (") +
                 (error.message != nullptr ? error.message : strerror(-code)) + ")");
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  return id;
}

void SessionBusNotifier::Close(std::uint32_t id) {
  // Does not connect: without a bus nothing was shown, so there is nothing to close.
  if (bus_ == nullptr) {
    return;
  }
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_call_method(bus_, kService, kPath, kInterface, "CloseNotification", &error, nullptr, "u", id);
  sd_bus_error_free(&error);
}

void DesktopNotificationService::RegisterChannel(const NotificationChannel& channel) {
  // Registering an id again overwrites its entry in place, so each id appears once.
  const auto it = std::find_if(channels_.begin(), channels_.end(),
                               [&](const NotificationChannel& c) { return c.id == channel.id; });
  if (it != channels_.end()) {
    *it = channel;
  } else {
    channels_.push_back(channel);
  }
}

void DesktopNotificationService::Send(const Notification& notification, const std::string& channelId) {
  storage_.Add(channelId, notification);
}

void DesktopNotificationService::CancelAllDisplayed() {
  for (const std::uint32_t id : shown_) {
    notifier_.Close(id);
  }
  shown_.clear();
}

void DesktopNotificationService::CancelAllScheduled() {
  storage_.Clear();
}

void DesktopNotificationService::DeliverDue() {
  const std::int64_t now = clock_.NowSeconds();
  // Scheduled returns a vector by value, so removing entries from the storage does not disturb
  // this loop.
  for (const ReminderStorage::Entry& entry : storage_.Scheduled()) {
    // A fire time equal to now is due: at 100, an entry for 100 is shown and one for 101 waits.
    if (entry.notification.fireTime > now) {
      continue;
    }
    storage_.Remove(entry.id);  // first: a reminder is shown at most once, even across a crash
    // A failed Show is not retried, as the entry is already gone, and it leaves no id to close.
    if (const auto id = notifier_.Show(entry.notification.title, entry.notification.text)) {
      shown_.push_back(*id);
    }
  }
}

}  // namespace ink
