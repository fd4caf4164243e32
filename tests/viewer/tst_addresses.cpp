#include "app/StartOptions.h"
#include "viewer/PageAddress.h"

#include <QTest>
#include <QUrl>

class AddressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageAddress_formsAndEscaping_data();
    void pageAddress_formsAndEscaping();
    void pageAddress_dotSegmentEdition_hasNone_data();
    void pageAddress_dotSegmentEdition_hasNone();
    void serverBase_acceptsOnlyPlainHttpOrigins_data();
    void serverBase_acceptsOnlyPlainHttpOrigins();
    void startOptions_data();
    void startOptions();
    void failureMessages_areOneLineAndKeepPasswords_data();
    void failureMessages_areOneLineAndKeepPasswords();
};

void AddressTest::pageAddress_formsAndEscaping_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("subpage");
    QTest::addColumn<QByteArray>("path");
    const QString n = QStringLiteral("Nazionale");
    QTest::newRow("subpage 1 has no suffix") << n << "100"
                                             << "1" << QByteArray("/Nazionale/page-100.png");
    QTest::newRow("other subpage") << "Sicilia"
                                   << "300"
                                   << "2" << QByteArray("/Sicilia/page-300.2.png");
    QTest::newRow("Lombardia 201.3") << "Lombardia"
                                     << "201"
                                     << "3" << QByteArray("/Lombardia/page-201.3.png");
    QTest::newRow("empty subpage") << n << "100"
                                   << "" << QByteArray("/Nazionale/page-100..png");
    QTest::newRow("01 is not 1") << n << "100"
                                 << "01" << QByteArray("/Nazionale/page-100.01.png");
    QTest::newRow("no trimming") << n << "100"
                                 << " 1" << QByteArray("/Nazionale/page-100.%201.png");
    QTest::newRow("slash cannot leave the path") << n << "../../x"
                                                 << "1" << QByteArray("/Nazionale/page-..%2F..%2Fx.png");
    QTest::newRow("query and fragment stay text") << n << "1?a#b"
                                                  << "2/../3" << QByteArray("/Nazionale/page-1%3Fa%23b.2%2F..%2F3.png");
    QTest::newRow("backslash, percent and tilde") << n << "%2e\\~"
                                                  << "1" << QByteArray("/Nazionale/page-%252e%5C%7E.png");
    QTest::newRow("non-ASCII as UTF-8") << n << QStringLiteral("è") << "1" << QByteArray("/Nazionale/page-%C3%A8.png");
}

void AddressTest::pageAddress_formsAndEscaping()
{
    QFETCH(QString, edition);
    QFETCH(QString, page);
    QFETCH(QString, subpage);
    QFETCH(QByteArray, path);
    const QByteArray address = pageAddress(QStringLiteral("http://h:8"), edition, page, subpage);
    QCOMPARE(address, "http://h:8/pagiscopo/pub/tt4web" + path);
    // Whatever the texts, the address stays inside the edition's folder.
    const QUrl url = QUrl::fromEncoded(address);
    QVERIFY(url.isValid());
    QCOMPARE(url.host(), QStringLiteral("h"));
    QVERIFY(url.path(QUrl::FullyEncoded).startsWith(QStringLiteral("/pagiscopo/pub/tt4web/") + edition + "/page-"));
    QCOMPARE(url.path(QUrl::FullyEncoded).count(QLatin1Char('/')), 5);
    QVERIFY(!url.hasQuery());
    QVERIFY(!url.hasFragment());
}

void AddressTest::pageAddress_dotSegmentEdition_hasNone_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QByteArray>("expected"); // empty: no address
    QTest::newRow("dot") << "." << QByteArray();
    QTest::newRow("dot dot") << ".." << QByteArray();
    QTest::newRow("three dots are a name") << "..." << QByteArray("http://h:8/pagiscopo/pub/tt4web/.../page-100.png");
    QTest::newRow("dot and a letter") << ".x" << QByteArray("http://h:8/pagiscopo/pub/tt4web/.x/page-100.png");
}

void AddressTest::pageAddress_dotSegmentEdition_hasNone()
{
    QFETCH(QString, edition);
    QFETCH(QByteArray, expected);
    QCOMPARE(pageAddress(QStringLiteral("http://h:8"), edition, QStringLiteral("100"), QStringLiteral("1")), expected);
}

void AddressTest::serverBase_acceptsOnlyPlainHttpOrigins_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected"); // empty: refused
    QTest::newRow("host and port") << "http://127.0.0.1:8080"
                                   << "http://127.0.0.1:8080";
    QTest::newRow("trailing slash") << "http://teletext.example/"
                                    << "http://teletext.example";
    QTest::newRow("https") << "https://teletext.example"
                           << "https://teletext.example";
    QTest::newRow("IPv6") << "http://[::1]:9000"
                          << "http://[::1]:9000";
    QTest::newRow("upper-case scheme") << "HTTP://Example.org"
                                       << "http://example.org";
    QTest::newRow("no scheme") << "127.0.0.1:8080"
                               << "";
    QTest::newRow("ftp") << "ftp://example.org"
                         << "";
    QTest::newRow("file") << "file:///etc"
                          << "";
    QTest::newRow("path") << "http://example.org/pagiscopo"
                          << "";
    QTest::newRow("query") << "http://example.org?x=1"
                           << "";
    QTest::newRow("no host") << "http://"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("bad port") << "http://example.org:99999"
                              << "";
    QTest::newRow("user and password") << "http://user:pass@example.org"
                                       << "";
    QTest::newRow("user only") << "https://user@example.org"
                               << "";
    QTest::newRow("@ that QUrl takes for a path") << "http://example.org/@x"
                                                  << "";
    QTest::newRow("blank") << "  "
                           << "";
}

void AddressTest::serverBase_acceptsOnlyPlainHttpOrigins()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString why;
    QCOMPARE(normaliseServerBase(input, &why), expected);
    QCOMPARE(why.isEmpty(), !expected.isEmpty());
}

void AddressTest::startOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment"); // "<unset>" for none
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("server");
    const QString unset = QStringLiteral("<unset>");
    const int run = int(StartOptions::Action::Run);
    const int fail = int(StartOptions::Action::Fail);
    QTest::newRow("nothing: built-in server") << QStringList() << unset << run << "";
    QTest::newRow("--server") << QStringList{"--server", "http://a:1"} << unset << run << "http://a:1";
    QTest::newRow("--server=") << QStringList{"--server=http://a:1/"} << unset << run << "http://a:1";
    QTest::newRow("environment") << QStringList() << "http://env:2" << run << "http://env:2";
    QTest::newRow("option beats environment")
        << QStringList{"--server", "http://a:1"} << "http://env:2" << run << "http://a:1";
    QTest::newRow("bad environment") << QStringList() << "nonsense" << fail << "";
    QTest::newRow("empty environment counts as unset") << QStringList() << "" << run << "";
    QTest::newRow("missing value") << QStringList{"--server"} << unset << fail << "";
    QTest::newRow("malformed") << QStringList{"--server", "http//x"} << unset << fail << "";
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << unset << fail << "";
    QTest::newRow("help") << QStringList{"--help"} << unset << int(StartOptions::Action::ShowHelp) << "";
    QTest::newRow("version") << QStringList{"--version"} << unset << int(StartOptions::Action::ShowVersion) << "";
}

void AddressTest::startOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(int, action);
    QFETCH(QString, server);
    const StartOptions options =
        parseStartOptions(arguments, environment == QLatin1String("<unset>") ? QString() : environment);
    QCOMPARE(int(options.action), action);
    QCOMPARE(options.serverBase, server);
    if (options.action == StartOptions::Action::Fail) {
        QVERIFY(!options.error.isEmpty());
        QVERIFY(!options.error.contains(QLatin1Char('\n')));
    }
}

void AddressTest::failureMessages_areOneLineAndKeepPasswords_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("message"); // exactly
    QTest::newRow("password in --server")
        << QStringList{"--server", "http://user:s3cret@teletext.example:8080"} << QString()
        << "--server 'http://***@teletext.example:8080': the address must not hold a user name or password";
    QTest::newRow("password in --server=")
        << QStringList{"--server=https://u:s3cret@h"} << QString()
        << "--server 'https://***@h': the address must not hold a user name or password";
    QTest::newRow("password in the environment")
        << QStringList() << "http://u:s3cret@h"
        << "PAGISCOPO_SERVER 'http://***@h': the address must not hold a user name or password";
    QTest::newRow("password with an @ of its own")
        << QStringList{"--server", "http://u:s3c@ret@h"} << QString()
        << "--server 'http://***@h': the address must not hold a user name or password";
    QTest::newRow("password that makes the address invalid")
        << QStringList{"--server", "http://u:s3 cret@h"} << QString()
        << "--server 'http://***@h': the address must not hold a user name or password";
    QTest::newRow("password in a mistyped option") << QStringList{"--sever=http://u:s3cret@h"} << QString()
                                                   << "unknown option '--sever=http://***@h' (try --help)";
    QTest::newRow("control characters in an option")
        << QStringList{QStringLiteral("--x\n") + QChar(0x1b) + QStringLiteral("[31m\r\t") + QChar(0x7f) + QChar('\\')}
        << QString() << "unknown option '--x\\n\\x1b[31m\\r\\t\\x7f\\\\' (try --help)";
    QTest::newRow("line separator and bidi override in an address")
        << QStringList{"--server", QStringLiteral("http://a") + QChar(0x2028) + QChar('b') + QChar(0x202e)} << QString()
        << "--server 'http://a\\u2028b\\u202e': not a valid address: Invalid hostname (contains invalid characters)";
    QTest::newRow("empty address")
        << QStringList{"--server", ""} << QString()
        << "--server '': the address is empty; give one such as http://teletext.example:8080";
    QTest::newRow("empty --server=")
        << QStringList{"--server="} << QString()
        << "--server '': the address is empty; give one such as http://teletext.example:8080";
    QTest::newRow("invalid address quoted once")
        << QStringList{"--server", "http://example.org:99999"} << QString()
        << "--server 'http://example.org:99999': not a valid address: Invalid port or port number out of range";
}

void AddressTest::failureMessages_areOneLineAndKeepPasswords()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QString, message);
    const StartOptions options = parseStartOptions(arguments, environment);
    QCOMPARE(int(options.action), int(StartOptions::Action::Fail));
    QCOMPARE(options.error, message);
    QVERIFY(!options.error.contains(QLatin1String("s3")));
}

QTEST_GUILESS_MAIN(AddressTest)
#include "tst_addresses.moc"
