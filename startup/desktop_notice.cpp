#include "startup/desktop_notice.h"

#include <sys/stat.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

namespace startup {

namespace {

// The session bus's address, or "" when there is none to reach. Found here
// rather than by the library, which would start a bus of its own for a
// display that has none.
QString sessionBusAddress() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return QString::fromLocal8Bit(a);
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        std::string socket = std::string(run) + "/bus";
        struct stat st {};
        if (::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            return "unix:path=" + QString::fromLocal8Bit(socket.c_str());
    }
    return {};
}

bool send(const QString& address, const QString& summary, const QString& body, int timeoutMs) {
    const QString name = QStringLiteral("velmora-notice");
    bool taken = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        if (bus.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
            QVariantMap hints;
            hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("velmora-recover"));
            hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));
            call << QStringLiteral("Velmora") << uint(0) << QStringLiteral("velmora") << summary << body
                 << QStringList() << hints << int(-1);
            QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
            taken = reply.type() == QDBusMessage::ReplyMessage;
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return taken;
}

}  // namespace

bool notifyDesktop(const std::string& summary, const std::string& body, std::chrono::milliseconds patience) {
    QString address = sessionBusAddress();
    if (address.isEmpty()) return false;
    // On a thread of its own, so that a bus that takes the connection and
    // never answers cannot hold up the end of the pass.
    auto result = std::make_shared<std::promise<bool>>();
    std::future<bool> taken = result->get_future();
    QString s = QString::fromStdString(summary), b = QString::fromStdString(body);
    int timeoutMs = static_cast<int>(patience.count());
    std::thread([result, address, s, b, timeoutMs] {
        bool ok = false;
        try {
            ok = send(address, s, b, timeoutMs);
        } catch (...) {
        }
        result->set_value(ok);
    }).detach();
    if (taken.wait_for(patience) != std::future_status::ready) return false;
    return taken.get();
}

}  // namespace startup
