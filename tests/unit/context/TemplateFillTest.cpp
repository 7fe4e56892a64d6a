#include "data/TContexto.h"

#include <gtest/gtest.h>

using ovreta::BotTexts;
using ovreta::FillTemplate;

namespace {

BotTexts fixedTexts() {
    BotTexts t;
    t.FMsgDivisor = QString(30, QLatin1Char('='));
    t.FMsgVoltar = QStringLiteral("*[V]* Voltar");
    return t;
}

struct FillCase {
    const char* name;
    QString tmpl;
    QVector<QPair<QString, QString>> values;
    QString expected;
};

// Keeps the case names short in test listings.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillTemplateTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTemplateTest, FillsAsTheSenderOrders) {
    const FillCase& c = GetParam();
    EXPECT_EQ(FillTemplate(c.tmpl, c.values, fixedTexts()).toStdString(), c.expected.toStdString());
}

const QString kDiv(30, QLatin1Char('='));

INSTANTIATE_TEST_SUITE_P(
    Cases, FillTemplateTest,
    ::testing::Values(
        FillCase{"every_occurrence", "Oi[nome_cliente] e[nome_cliente]", {{"[nome_cliente]", " Ana"}},
                 "Oi Ana e Ana"},
        FillCase{"div_twice_and_voltar_last", "[div]\\nA\\n[div]\\n[voltar]", {},
                 kDiv + "\\nA\\n" + kDiv + "\\n*[V]* Voltar"},
        FillCase{"other_letter_case_stays", "[DIV] [Nome_cliente]", {{"[nome_cliente]", "x"}},
                 "[DIV] [Nome_cliente]"},
        // A customer who names himself "[div]" or "[total]" gets his name back as typed.
        FillCase{"value_not_searched_again", "Olá [nome_cliente], total [total]",
                 {{"[nome_cliente]", "[total][div]"}, {"[total]", "R$ 10,00"}},
                 "Olá [total][div], total R$ 10,00"},
        FillCase{"order_given_by_sender", "[a]", {{"[a]", "[b]"}, {"[b]", "no"}}, "[b]"},
        FillCase{"unfilled_placeholder_kept", "Pedido [numero_pedido]", {}, "Pedido [numero_pedido]"},
        FillCase{"empty_template", "", {{"[x]", "y"}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
