#pragma once
// The data module: the endpoint's address, the road to it, and the shared working tables.
//
// How a screen talks to the server (in a background task body):
//
//   QString reply = tabelas.InjectSQL("SELECT * FROM mt_product WHERE merchant_id = "
//                                     + Sql::Int(merchant) + " AND name LIKE "
//                                     + Sql::LikeText(typed));
//   if (reply == kSqlErro) ... show "Ocorreu um erro de conexão"
//   else if (reply == kSqlVazio) ... no rows
//   else { TDataset t = Tables::mt_product(); TTabelas::JsonToDataset(t, reply); ... }
//
// InjectSQL throws SqlError on a transport failure; background tasks trap it into "sql_erro".
#include "data/SqlReply.h"
#include "data/TDataset.h"
#include <QString>

namespace ovreta {

class TTabelas {
public:
    explicit TTabelas(QString urlServidor = {});

    // FURLServidor: the endpoint's full URL, e.g. http://desk:secret@127.0.0.1:8765/sql.
    // Credentials in the user part go out as HTTP Basic auth.
    const QString& FURLServidor() const { return m_url; }
    void setURLServidor(const QString& url) { m_url = url; }

    // Sends one statement; returns the JSON array text, "sql_vazio" or "sql_erro".
    // Thread-safe: each thread uses its own connection. Throws SqlError on transport failure.
    QString InjectSQL(const QString& sql) const;
    // The same, with the X-Insert-Id / X-Affected-Rows headers of a write.
    SqlResult Execute(const QString& sql) const;
    // InjectSQL for callers without a trap of their own (the bot's handlers): a transport
    // failure comes back as "sql_erro" instead of an exception.
    QString InjectSQLNoThrow(const QString& sql) const noexcept;

    // Replaces the content of table with the rows of a reply (neither sentinel), converting
    // each member by its field's type. The current row becomes the first. Throws SqlError
    // when the reply is not a JSON array or a value does not convert.
    static void JsonToDataset(TDataset& table, const QString& json);

    // The shared working tables. Read and swapped on the UI thread only; background tasks
    // fill copies (Tables::mt_xxx()) and hand them back.
    TDataset mt_client, mt_client_phone, mt_client_address, mt_category, mt_product, mt_order,
        mt_cart, mt_payment, mt_district, mt_rpt_vendas, mt_rpt_mais_vendidos, mt_operator,
        mt_merchant, mt_bill_receive, mt_list_order_bill, mt_settings;

private:
    QString m_url;
};

// Empty working tables with their fields, sizes and display formats.
namespace Tables {
TDataset mt_client();
TDataset mt_client_phone();
TDataset mt_client_address();
TDataset mt_category();
TDataset mt_product();
TDataset mt_order();
TDataset mt_cart();
TDataset mt_payment();
TDataset mt_district();
TDataset mt_rpt_vendas();
TDataset mt_rpt_mais_vendidos();
TDataset mt_operator();
TDataset mt_merchant();
TDataset mt_bill_receive();
TDataset mt_list_order_bill();
TDataset mt_settings();
}  // namespace Tables

}  // namespace ovreta
