#pragma once
// One fresh database and ovreta-server per test, and the client pointed at it.
#include "QtPrint.h"
#include "TestServer.h"
#include "data/JsonRows.h"
#include "data/Sql.h"
#include "data/SqlReply.h"
#include "data/TTabelas.h"

#include <gtest/gtest.h>

class ServerTest : public ::testing::Test {
  protected:
    ovreta::test::TestServer server;
    ovreta::TTabelas db{QString::fromStdString(server.url())};

    // A statement that must give rows; its rows.
    QJsonArray rows(const QString& sql) {
        const QString reply = db.InjectSQL(sql);
        EXPECT_NE(reply, ovreta::kSqlErro) << sql.toStdString() << "\n" << server.serverLog();
        if (reply == ovreta::kSqlErro || reply == ovreta::kSqlVazio) return {};
        return ovreta::ParseRows(reply);
    }
    // A write that must succeed.
    ovreta::SqlResult write(const QString& sql) {
        const ovreta::SqlResult r = db.Execute(sql);
        EXPECT_FALSE(r.isError()) << sql.toStdString() << "\n" << server.serverLog();
        return r;
    }
    std::string one(const std::string& sql) {
        const auto result = server.query(sql);
        if (result.empty() || result.front().empty() || !result.front().begin()->second) return "<none>";
        return *result.front().begin()->second;
    }
};
