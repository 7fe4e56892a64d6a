// The bot's default texts for a new merchant (the wording is ours). A line break is
// the two characters backslash and n, as the desk stores it; options read "*[1]* ..." like the
// lists the bot builds itself; "[div]" and "[voltar]" only where the sender fills them.
#include "Provisioning.h"

namespace ovreta::server {

const BotText kDefaultBotTexts[29] = {
    {"msg_apresentacao",
     "Olá [nome_cliente] 😊\\nSeja bem-vindo(a) ao *[nome_estabelecimento]*!\\n"
     "Sou o atendente virtual e vou anotar o seu pedido por aqui mesmo."},
    // Initial menu: 1 catalogue, 2 talk to a person, 3 opening hours, 4 payment methods.
    {"msg_menu_inicial",
     "Como posso ajudar? Responda com o *número* da opção:\\n\\n"
     "*[1]* Fazer um pedido\\n"
     "*[2]* Falar com um atendente\\n"
     "*[3]* Horário de funcionamento\\n"
     "*[4]* Formas de pagamento\\n\\n"
     "A qualquer momento, envie *CANCELAR* para recomeçar."},
    {"msg_final",
     "Tudo bem, seu atendimento foi encerrado. 👋\\n"
     "Quando quiser fazer um pedido, é só mandar uma mensagem!"},
    {"msg_produto_add", "✅ Produto adicionado ao seu carrinho!"},
    // After an item: V cart, C continue, F finish.
    {"msg_menu_pos_compra",
     "O que deseja fazer agora?\\n\\n"
     "*[V]* Ver meu carrinho\\n"
     "*[C]* Continuar comprando\\n"
     "*[F]* Finalizar pedido"},
    {"msg_solicita_nome_cliente", "Para continuarmos, qual é o seu *nome*?\\n[div]\\n[voltar]"},
    {"msg_confirma_nome_cliente",
     "O seu nome está certo?\\n\\n*[1]* Sim\\n*[2]* Não, quero corrigir\\n[div]\\n[voltar]"},
    {"msg_menu_tipo_retirada", "Como você prefere receber o seu pedido?\\n\\n[opcoes]\\n[div]\\n[voltar]"},
    {"msg_menu_bairro", "Em qual *bairro* será a entrega?\\n\\n[bairros]\\n[div]\\n[voltar]"},
    {"msg_menu_confirma_endereco", "Para qual endereço vamos entregar?\\n\\n[enderecos]\\n[div]\\n[voltar]"},
    {"msg_menu_cadastro_endereco",
     "Informe o *endereço de entrega*: rua, número, complemento e um ponto de "
     "referência.\\n[div]\\n[voltar]"},
    {"msg_menu_pagamento",
     "O total do seu pedido é *[total]*.\\nQual será a *forma de "
     "pagamento*?\\n\\n[pagamentos]\\n[div]\\n[voltar]"},
    {"msg_menu_confirma_troco", "Vai precisar de troco?\\n\\n*[1]* Sim\\n*[2]* Não\\n[div]\\n[voltar]"},
    {"msg_menu_cadastra_troco",
     "Pagamento em *dinheiro* 💵\\nCom quanto você vai pagar? Assim já separamos o seu troco.\\n"
     "Escreva só o valor, por exemplo: 50 ou 50,00\\n[div]\\n[voltar]"},
    // Remark: "N" means no remark, anything else is the remark.
    {"msg_menu_observacao",
     "Alguma *observação* para o seu pedido? (por exemplo: sem cebola, troco em moedas)\\n\\n"
     "Escreva a sua observação ou envie:\\n*[N]* Sem observações\\n[div]\\n[voltar]"},
    // Summary: 1 confirms, 2 cancels, V goes back to the remark.
    {"msg_menu_confirma_pedido",
     "*[nome_estabelecimento]*\\n*Resumo do pedido nº [numero_pedido]*\\n[div]\\n"
     "[carrinho]\\n[div]\\n"
     "*Cliente:* [nome_cliente]\\n"
     "*Entrega:* [tipo_retirada]\\n"
     "*Observações:* [observacoes]\\n"
     "*Pagamento:* [pagamento]\\n[div]\\n"
     "[valores]\\n[div]\\n"
     "Está tudo certo?\\n\\n*[1]* Confirmar pedido\\n*[2]* Cancelar pedido\\n[voltar]"},
    {"msg_menu_categoria", "📋 *Cardápio*\\nEscolha uma *categoria*:\\n\\n[categorias]\\n[div]\\n[voltar]"},
    {"msg_menu_produto", "*[nome_categoria]*\\nEscolha um *produto*:\\n\\n[produtos]\\n[div]\\n[voltar]"},
    {"msg_menu_quantidade",
     "Qual a *quantidade* de *[nome_produto]*?\\n"
     "Produtos vendidos por quilo ou litro aceitam vírgula, por exemplo: 1,5\\n[div]\\n[voltar]"},
    {"msg_pedido_confirmado",
     "✅ *Pedido confirmado!*\\nJá recebemos o seu pedido e vamos começar a prepará-lo.\\n"
     "Avisaremos por aqui a cada mudança de status.\\nObrigado pela preferência! 😊"},
    {"msg_pedido_cancelado",
     "Seu pedido foi cancelado. ❌\\nQuando quiser, é só mandar uma mensagem para fazer um novo pedido."},
    {"msg_falar_atendente",
     "Para falar com um de nossos atendentes, ligue ou chame no WhatsApp:\\n\\n[telefones]\\n\\n"
     "Para voltar ao menu, envie qualquer mensagem."},
    {"cardapio_diario",
     "🍽️ *Cardápio do dia*\\nConfira as opções de hoje em *[1]* Fazer um pedido, no menu inicial."},
    {"msg_forma_pagamento",
     "💳 *Formas de pagamento aceitas:*\\n\\n[pagamentos]\\n\\nPara voltar ao menu, envie qualquer mensagem."},
    // The status notice puts the operator's note (with its own leading blank line) where
    // [mensagem_operador] stands, or removes it.
    {"msg_status_em_preparo",
     "👨‍🍳 Boa notícia! Seu pedido já está *em preparo*.[mensagem_operador]"},
    {"msg_status_pronto", "✅ Seu pedido está *pronto*![mensagem_operador]"},
    {"msg_status_saiu_entrega",
     "🛵 Seu pedido *saiu para entrega* e logo chega até você![mensagem_operador]"},
    {"msg_status_entregue",
     "📦 Seu pedido foi *entregue*. Bom apetite e obrigado pela preferência! 😊[mensagem_operador]"},
    {"msg_status_cancelado",
     "❌ Seu pedido foi *cancelado*. Se tiver alguma dúvida, fale com a gente por aqui.[mensagem_operador]"},
};

}  // namespace ovreta::server
