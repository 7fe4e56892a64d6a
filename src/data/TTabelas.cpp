#include "data/TTabelas.h"

#include "data/ServerText.h"
#include "data/SqlWire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringDecoder>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>
#include <string>

namespace ovreta {

namespace {

[[noreturn]] void fail(const QString& what) { throw SqlError(what.toStdString()); }

// One handle per thread: libcurl keeps the connection open between statements, which saves
// a TCP (and TLS) handshake per statement. The cookie engine is never switched on and every
// option is reset before each request, so nothing else carries over.
class ThreadCurl {
  public:
    ThreadCurl() {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        m_handle = curl_easy_init();
    }
    ~ThreadCurl() {
        if (m_handle) curl_easy_cleanup(m_handle);
    }
    ThreadCurl(const ThreadCurl&) = delete;
    ThreadCurl& operator=(const ThreadCurl&) = delete;

    CURL* get() {
        if (!m_handle) fail(QStringLiteral("could not start the HTTP client"));
        curl_easy_reset(m_handle);
        return m_handle;
    }

  private:
    CURL* m_handle = nullptr;
};

struct Received {
    std::string body;
    std::string contentType;
    qint64 insertId = -1;
    qint64 affectedRows = -1;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    static_cast<Received*>(user)->body.append(data, size * count);
    return size * count;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Received*>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new response (after a 100 Continue or an auth round): forget the previous headers.
        r->contentType.clear();
        r->insertId = r->affectedRows = -1;
        return size * count;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) return size * count;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "content-type") {
        r->contentType = value.toStdString();
    } else if (name == "x-insert-id" || name == "x-affected-rows") {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        (name == "x-insert-id" ? r->insertId : r->affectedRows) = ok ? n : -1;
    }
    return size * count;
}

QString decodeBody(const Received& r) {
    const QByteArray body = QByteArray::fromStdString(r.body);
    const QByteArray type = QByteArray::fromStdString(r.contentType).toLower();
    const qsizetype at = type.indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = type.mid(at + 8);
        const qsizetype end = charset.indexOf(';');
        if (end >= 0) charset.truncate(end);
        charset = charset.trimmed();
        if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
            charset = charset.mid(1, charset.size() - 2);
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

}  // namespace

QByteArray EncodeSqlForm(const QString& sql) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = sql.toUtf8();
    QByteArray out("sql=");
    out.reserve(4 + utf8.size() * 3);
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
            c == '-' || c == '.' || c == '_') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

QString ClassifyReply(long status, const QString& body) {
    if (status != 200) return kSqlErro;
    for (QChar c : body) {
        if (c.isSpace()) continue;
        if (c == QLatin1Char('[')) return body;  // rows, even when a product is called "nothing special"
        break;
    }
    if (body.contains(QLatin1String("nothing"))) return kSqlVazio;
    return body;
}

TTabelas::TTabelas(QString urlServidor)
    : mt_client(Tables::mt_client()),
      mt_client_phone(Tables::mt_client_phone()),
      mt_client_address(Tables::mt_client_address()),
      mt_category(Tables::mt_category()),
      mt_product(Tables::mt_product()),
      mt_order(Tables::mt_order()),
      mt_cart(Tables::mt_cart()),
      mt_payment(Tables::mt_payment()),
      mt_district(Tables::mt_district()),
      mt_rpt_vendas(Tables::mt_rpt_vendas()),
      mt_rpt_mais_vendidos(Tables::mt_rpt_mais_vendidos()),
      mt_operator(Tables::mt_operator()),
      mt_merchant(Tables::mt_merchant()),
      mt_bill_receive(Tables::mt_bill_receive()),
      mt_list_order_bill(Tables::mt_list_order_bill()),
      mt_settings(Tables::mt_settings()),
      m_url(std::move(urlServidor)) {}

QString TTabelas::InjectSQL(const QString& sql) const { return Execute(sql).reply; }

QString TTabelas::InjectSQLNoThrow(const QString& sql) const noexcept {
    try {
        return Execute(sql).reply;
    } catch (...) {
        return kSqlErro;
    }
}

SqlResult TTabelas::Execute(const QString& sql) const {
    const QUrl url(m_url.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (m_url.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        fail(QStringLiteral("the server address is not a valid http(s) URL"));

    // The credentials go out as Basic auth only, never as part of the request line.
    const QByteArray target = url.adjusted(QUrl::RemoveUserInfo).toEncoded();
    const QByteArray user = url.userName(QUrl::FullyDecoded).toUtf8();
    const QByteArray password = url.password(QUrl::FullyDecoded).toUtf8();
    const QByteArray body = EncodeSqlForm(sql);

    thread_local ThreadCurl curl;
    CURL* h = curl.get();
    Received received;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");

    curl_easy_setopt(h, CURLOPT_URL, target.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    if (!user.isEmpty() || !password.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &received);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // The handle outlives this call: leave it pointing at nothing of ours.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headers);

    if (code != CURLE_OK) {
        const QString detail =
            errorText[0] ? QString::fromLocal8Bit(errorText) : QString::fromUtf8(curl_easy_strerror(code));
        fail(QStringLiteral("no answer from the server: %1").arg(detail));
    }

    SqlResult result;
    result.reply = ClassifyReply(status, decodeBody(received));
    if (status == 200) {
        result.insertId = received.insertId;
        result.affectedRows = received.affectedRows;
    }
    return result;
}

void TTabelas::JsonToDataset(TDataset& table, const QString& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        fail(QStringLiteral("%1: reply is not JSON: %2").arg(table.tableName(), error.errorString()));
    if (!doc.isArray()) fail(QStringLiteral("%1: reply is not a JSON array").arg(table.tableName()));
    const QJsonArray rows = doc.array();

    // Filled aside and assigned at the end: a value that does not convert leaves the table
    // as it was.
    TDataset loaded = table;
    loaded.clear();
    loaded.reserve(int(rows.size()));
    const QVector<FieldDef>& fields = loaded.fields();
    for (const QJsonValue& element : rows) {
        if (!element.isObject()) fail(QStringLiteral("%1: a row is not an object").arg(table.tableName()));
        const QJsonObject row = element.toObject();
        loaded.append();
        const int r = loaded.rowCount() - 1;
        for (int c = 0; c < fields.size(); ++c) {
            const QJsonValue member = row.value(fields[c].name);
            if (member.isUndefined() || member.isNull()) continue;
            const auto text = MemberText(member);
            if (!text) fail(QStringLiteral("%1.%2 is not a value").arg(table.tableName(), fields[c].name));
            loaded.setValueAt(r, c, *text);
        }
    }
    loaded.first();
    table = std::move(loaded);
}

}  // namespace ovreta
