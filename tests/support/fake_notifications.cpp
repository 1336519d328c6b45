// A small desktop notification service for tests: it takes the bus name of
// the freedesktop notification interface on the session bus, answers Notify,
// and appends each notification to the file named on its command line as one
// line "app<TAB>icon<TAB>summary<TAB>body". "<file>.ready" appears once the
// name is taken.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>

#include <cstdio>

namespace {

class Notifications : public QDBusVirtualObject {
public:
    explicit Notifications(QString out) : out_(std::move(out)) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        if (m.member() != QLatin1String("Notify") || m.arguments().size() != 8) return false;
        const QList<QVariant> a = m.arguments();
        QFile f(out_);
        if (f.open(QIODevice::Append)) {
            f.write((a[0].toString() + '\t' + a[2].toString() + '\t' + a[3].toString() + '\t' + a[4].toString() + '\n')
                        .toUtf8());
            f.close();
        }
        bus.send(m.createReply(QVariant::fromValue(++count_)));
        return true;
    }

private:
    QString out_;
    uint count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fake_notifications FILE\n");
        return 2;
    }
    QString out = QString::fromLocal8Bit(argv[1]);
    Notifications service(out);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &service) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "fake_notifications: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    QFile ready(out + ".ready");
    ready.open(QIODevice::WriteOnly);
    ready.close();
    return app.exec();
}
