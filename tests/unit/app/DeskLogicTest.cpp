// The parts of the desk that need no window: version text, connection file, password digest,
// the login's operator statement, and the rights decision.
#include "app/AppVersion.h"
#include "app/ConnectionFile.h"
#include "app/PasswordDigest.h"
#include "app/TLogin.h"
#include "app/TRights.h"
#include "data/TTabelas.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

using namespace ovreta;

namespace {

TEST(DeskLogicTest, VersionTextDropsTheBuildNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"2.0.0.0", "2.0.0"},        {"2.1.3.7", "2.1.3"}, {"2.0.0.12", "2.0.0"},
        {"10.20.30.40", "10.20.30"}, {"2.0.0", "2.0.0"},   {"", ""},
        {"2.x.0.0", "2.x.0.0"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(VersionText(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    // This build's own version, from the project version.
    EXPECT_EQ(ProgramVersion().count(QLatin1Char('.')), 2);
}

class ConnectionFileTest : public ::testing::Test {
  protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ConnectionFileTest, FirstLineIsTakenAsWritten) {
    const std::pair<QByteArray, QString> cases[] = {
        {"http://u:p@127.0.0.1:8765/sql\n", QStringLiteral("http://u:p@127.0.0.1:8765/sql")},
        {"http://h/sql  \nsecond line\n", QStringLiteral("http://h/sql  ")},  // trailing blanks kept
        {"http://h/sql\r\n", QStringLiteral("http://h/sql")},                 // Windows line end
        {"http://h/sql", QStringLiteral("http://h/sql")},                     // no line end
        {"", QString()},
        {"http://usuário:senha@h/sql\n", QStringLiteral("http://usuário:senha@h/sql")},
    };
    for (const auto& [bytes, url] : cases) {
        const QString path = write(QStringLiteral("connection.dat"), bytes);
        const ConnectionRead r = ReadConnectionFile({path});
        EXPECT_TRUE(r.ok) << bytes.constData();
        EXPECT_EQ(r.url, url) << bytes.constData();
        EXPECT_EQ(r.path, path);
    }
}

TEST_F(ConnectionFileTest, ProgramFolderFirstThenTheUserConfiguration) {
    const QString beside = dir.filePath(QStringLiteral("bin/connection.dat"));
    const QString config = write(QStringLiteral("config.dat"), "http://config/sql\n");
    ConnectionRead r = ReadConnectionFile({beside, config});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.url, QStringLiteral("http://config/sql"));
    EXPECT_EQ(r.path, config);

    const QString programs = write(QStringLiteral("programs.dat"), "http://beside/sql\n");
    r = ReadConnectionFile({programs, config});
    EXPECT_EQ(r.url, QStringLiteral("http://beside/sql"));

    r = ReadConnectionFile({beside, dir.filePath(QStringLiteral("nothing.dat"))});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.url.isEmpty());
    EXPECT_EQ(r.path, beside);
    EXPECT_FALSE(r.error.isEmpty());
}

TEST(DeskLogicTest, PasswordDigestIsLowerHexMd5OfAsciiBytes) {
    EXPECT_EQ(PasswordDigest(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(PasswordDigest(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    // Beyond ASCII each character counts as one "?", also outside the BMP.
    EXPECT_EQ(PasswordDigest(QStringLiteral("sé")), PasswordDigest(QStringLiteral("s?")));
    EXPECT_EQ(PasswordDigest(QStringLiteral("a\U0001F600b")), PasswordDigest(QStringLiteral("a?b")));
    EXPECT_NE(PasswordDigest(QStringLiteral("Abc")), PasswordDigest(QStringLiteral("abc")));
}

TEST(DeskLogicTest, OperatorCheckMatchesUserAndPasswordLiterally) {
    const QString sql = OperatorCheckSql(7, QStringLiteral("a_b%'\\"), QStringLiteral("x"));
    EXPECT_TRUE(sql.contains(QStringLiteral("user LIKE BINARY 'a\\\\_b\\\\%''\\\\\\\\'")))
        << sql.toStdString();
    EXPECT_TRUE(
        sql.contains(QStringLiteral("password LIKE BINARY '") + PasswordDigest(QStringLiteral("x")) + "'"));
    EXPECT_TRUE(sql.endsWith(QStringLiteral("merchant_id = 7")));
    EXPECT_EQ(VersionUpdateSql(3, QStringLiteral("2.0.0")),
              QStringLiteral("UPDATE mt_settings SET version = '2.0.0' WHERE merchant_id = 3"));
}

TEST(DeskLogicTest, BadMerchantCodeFailsBeforeAnyStatement) {
    // No address at all: any statement would fail in transport, so a reply other than sql_erro
    // or a thrown error would show the code went to the server.
    TTabelas db;
    for (const char* code : {"abc", "", " 1", "1.5", "99999999999999999999"}) {
        const LoginOutcome o =
            ExecutaLogin(db, {QString::fromLatin1(code), QStringLiteral("u"), QStringLiteral("p")},
                         QStringLiteral("2.0.0"));
        EXPECT_EQ(o.reply, QStringLiteral("sql_erro")) << code;
        EXPECT_FALSE(o.contexto) << code;
    }
}

TDataset operatorRow(const QString& level, const QString& column, const QVariant& value) {
    TDataset t = Tables::mt_operator();
    t.append();
    t.setField(QStringLiteral("id"), 5);
    t.setField(QStringLiteral("level"), level);
    for (const QString& r : RightColumns()) t.setField(r, QStringLiteral("s"));
    if (!column.isEmpty()) t.setField(column, value);
    return t;
}

TEST(DeskLogicTest, RightNeedsPromptOnlyForAnOperatorWithAnExplicitNo) {
    struct Case {
        const char* level;
        const char* column;
        QVariant value;
        const char* asked;
        bool prompt;
    };
    const Case cases[] = {
        {"Administrador", "product_view", QStringLiteral("n"), "product_view", false},
        {"Administrador", "", {}, "admin", false},
        {"Operador", "product_view", QStringLiteral("n"), "product_view", true},
        {"Operador", "product_view", QStringLiteral("N"), "product_view", false},
        {"Operador", "product_view", QStringLiteral(""), "product_view", false},
        {"Operador", "product_view", QVariant(), "product_view", false},
        {"Operador", "product_view", QStringLiteral("n"), "client_view", false},
        {"Operador", "", {}, "admin", true},
        {"administrador", "", {}, "admin", true},  // the level is compared exactly
        {"Operador", "", {}, "no_such_right", true},
    };
    for (const Case& c : cases) {
        const TDataset t = operatorRow(QString::fromLatin1(c.level), QString::fromLatin1(c.column), c.value);
        EXPECT_EQ(RightNeedsPrompt(t, QString::fromLatin1(c.asked)), c.prompt)
            << c.level << " " << c.column << "=" << c.value.toString().toStdString() << " asked " << c.asked;
    }
    EXPECT_TRUE(RightNeedsPrompt(Tables::mt_operator(), QStringLiteral("client_view"))) << "nobody logged in";
}

}  // namespace
