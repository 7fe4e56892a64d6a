#pragma once
// The orders board's list of the day for merchant 1: the widest join the desk sends, shared by
// the dialect test and the server benchmark.
#include <string>

namespace ovreta::test {

inline std::string OrderListSql(const std::string& today) {
    return "SELECT DISTINCT mt_order.id, mt_client.id AS client_id, mt_client_address.id AS "
           "client_address_id, "
           "mt_client_phone.id AS client_phone_id, mt_client.id AS client_id, mt_client.name AS client_name, "
           "mt_client_address.address AS client_address, mt_client_address.district_id AS "
           "client_district_id, "
           "mt_client_phone.phone AS client_phone, mt_payment.id AS payment_id, mt_payment.name AS "
           "payment_name, mt_order.status, "
           "mt_order.tipo_saida, mt_order.date_created, mt_order.last_modified, mt_order.input_type, "
           "mt_order.desconto, "
           "mt_order.acrescimo, mt_order.pago, mt_order.troco, mt_order.subtotal, mt_order.valor_total, "
           "mt_order.qty_items, "
           "mt_order.delivery_fee, mt_delivery_info.client_name AS imp_cliente, mt_delivery_info.address AS "
           "imp_endereco, "
           "mt_delivery_info.district_name AS imp_bairro, mt_delivery_info.obs AS imp_obs, "
           "mt_delivery_info.phone AS imp_telefone, "
           "mt_delivery_info.num_mesa AS imp_num_mesa "
           "FROM mt_order, mt_client, mt_client_address, mt_client_phone, mt_payment, mt_merchant, "
           "mt_delivery_info "
           "WHERE mt_order.merchant_id = mt_merchant.id AND mt_order.id = mt_delivery_info.order_id "
           "AND mt_order.payment_id = mt_payment.id AND mt_order.client_id = mt_client.id "
           "AND mt_client.id = mt_client_address.client_id AND mt_client.id = mt_client_phone.client_id "
           "AND mt_client_address.major LIKE 's' AND mt_client_phone.major LIKE 's' AND mt_merchant.id = 1 "
           "AND     mt_order.date_created LIKE '" +
           today +
           "%' AND     mt_order.status <> 'Impressao' "
           "AND (mt_order.status LIKE '%PENDENTE%' OR mt_order.status LIKE '%EM PREPARO%' OR mt_order.status "
           "LIKE '%PRONTO%' "
           "OR mt_order.status LIKE '%SAIU PARA ENTREGA%' OR mt_order.status LIKE '%ENTREGUE%' OR "
           "mt_order.status LIKE '%CANCELADO%') "
           "ORDER BY mt_order.id DESC;";
}

}  // namespace ovreta::test
