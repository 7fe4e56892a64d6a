-- Ovreta schema, version 1: every table and column the desk and the bot use.
-- Money DECIMAL(12,2); quantities DOUBLE, so a whole quantity reads "2", not "2.000"; date-times DATETIME.
-- Free text that people type (names, addresses, remarks, obs, templates, what a customer writes to the
-- bot) is MEDIUMTEXT: a WhatsApp message (65,536 characters, up to 4 bytes each in utf8mb4) always fits,
-- so no order insert ever fails on length. Every column but the key has a default, because the desk's
-- inserts name only the columns they fill and the session runs in strict mode.
-- No foreign keys: the program deletes children first and relies on none.
-- Applied once by ovreta-server at start (see ovreta_schema_version); written to run again safely.

ALTER DATABASE CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_merchant (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name TEXT NULL,
  street TEXT NULL,
  district TEXT NULL,
  phone1 VARCHAR(255) NULL DEFAULT '',
  phone2 VARCHAR(255) NULL DEFAULT '',
  msg_cupom TEXT NULL,
  opening_hours TEXT NULL,
  services TEXT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_settings (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  merchant_id INT NULL,
  pre_visualizar_impressao VARCHAR(50) NULL DEFAULT 'n',
  version VARCHAR(50) NULL DEFAULT '',
  bot_power VARCHAR(10) NULL DEFAULT 'n',
  bot_list_command VARCHAR(10) NULL DEFAULT 'n',
  block_negative_stock VARCHAR(10) NULL DEFAULT 'n',
  count_stock VARCHAR(10) NULL DEFAULT 'n',
  impressao_automatica VARCHAR(50) NULL DEFAULT 'n',
  KEY ix_settings_merchant (merchant_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_operator (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(255) NULL,
  user VARCHAR(255) NULL,
  password VARCHAR(255) NULL,
  level VARCHAR(100) NULL,
  client_view VARCHAR(10) NULL DEFAULT 'n',
  client_insert VARCHAR(10) NULL DEFAULT 'n',
  client_update VARCHAR(10) NULL DEFAULT 'n',
  client_delete VARCHAR(10) NULL DEFAULT 'n',
  district_view VARCHAR(10) NULL DEFAULT 'n',
  district_insert VARCHAR(10) NULL DEFAULT 'n',
  district_update VARCHAR(10) NULL DEFAULT 'n',
  district_delete VARCHAR(10) NULL DEFAULT 'n',
  category_view VARCHAR(10) NULL DEFAULT 'n',
  category_insert VARCHAR(10) NULL DEFAULT 'n',
  category_update VARCHAR(10) NULL DEFAULT 'n',
  category_delete VARCHAR(10) NULL DEFAULT 'n',
  product_view VARCHAR(10) NULL DEFAULT 'n',
  product_insert VARCHAR(10) NULL DEFAULT 'n',
  product_update VARCHAR(10) NULL DEFAULT 'n',
  product_delete VARCHAR(10) NULL DEFAULT 'n',
  payment_view VARCHAR(10) NULL DEFAULT 'n',
  payment_insert VARCHAR(10) NULL DEFAULT 'n',
  payment_update VARCHAR(10) NULL DEFAULT 'n',
  payment_delete VARCHAR(10) NULL DEFAULT 'n',
  report_sale VARCHAR(10) NULL DEFAULT 'n',
  report_best_seller VARCHAR(10) NULL DEFAULT 'n',
  report_revenues VARCHAR(10) NULL DEFAULT 'n',
  bill_view VARCHAR(10) NULL DEFAULT 'n',
  bill_receive VARCHAR(10) NULL DEFAULT 'n',
  bill_detail VARCHAR(10) NULL DEFAULT 'n',
  bill_print VARCHAR(10) NULL DEFAULT 'n',
  merchant_id INT NULL,
  KEY ix_operator_merchant (merchant_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_category (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  command INT NULL DEFAULT 0,
  name VARCHAR(255) NULL,
  detail TEXT NULL,
  active VARCHAR(50) NULL DEFAULT 'Sim',
  merchant_id INT NULL,
  KEY ix_category_merchant (merchant_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_product (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  command INT NULL DEFAULT 0,
  name VARCHAR(255) NULL,
  detail TEXT NULL,
  value DECIMAL(12,2) NULL DEFAULT 0,
  active VARCHAR(50) NULL DEFAULT 'Sim',
  category_id INT NULL,
  qtd DOUBLE NULL DEFAULT 0,
  type_unit VARCHAR(50) NULL DEFAULT 'UN',
  merchant_id INT NULL,
  KEY ix_product_merchant (merchant_id),
  KEY ix_product_category (category_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_district (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  command INT NULL DEFAULT 0,
  name VARCHAR(255) NULL,
  tax DECIMAL(12,2) NULL DEFAULT 0,
  active VARCHAR(50) NULL DEFAULT 'Sim',
  merchant_id INT NULL,
  KEY ix_district_merchant (merchant_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_payment (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  command INT NULL DEFAULT 0,
  name VARCHAR(255) NULL,
  taxa DECIMAL(12,2) NULL DEFAULT 0,
  active VARCHAR(50) NULL DEFAULT 'Sim',
  merchant_id INT NULL,
  KEY ix_payment_merchant (merchant_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_client (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name MEDIUMTEXT NULL,
  obs MEDIUMTEXT NULL,
  merchant_id INT NULL,
  KEY ix_client_merchant (merchant_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_client_phone (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  client_id INT NULL,
  phone VARCHAR(255) NULL,
  major VARCHAR(10) NULL DEFAULT 'n',
  KEY ix_client_phone_client (client_id),
  KEY ix_client_phone_phone (phone)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_client_address (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  client_id INT NULL,
  address MEDIUMTEXT NULL,
  district_id INT NULL DEFAULT 0,
  major VARCHAR(10) NULL DEFAULT 'n',
  KEY ix_client_address_client (client_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_order (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  merchant_id INT NULL,
  client_id INT NULL,
  payment_id INT NULL DEFAULT 0,
  status VARCHAR(255) NULL,
  tipo_saida VARCHAR(255) NULL,
  date_created DATETIME NULL,
  last_modified DATETIME NULL,
  check_bot VARCHAR(10) NULL DEFAULT 'n',
  input_type VARCHAR(255) NULL,
  desconto DECIMAL(12,2) NULL DEFAULT 0,
  acrescimo DECIMAL(12,2) NULL DEFAULT 0,
  pago DECIMAL(12,2) NULL DEFAULT 0,
  troco DECIMAL(12,2) NULL DEFAULT 0,
  subtotal DECIMAL(12,2) NULL DEFAULT 0,
  valor_total DECIMAL(12,2) NULL DEFAULT 0,
  qty_items DOUBLE NULL DEFAULT 0,
  delivery_fee DECIMAL(12,2) NULL DEFAULT 0,
  KEY ix_order_merchant_date (merchant_id, date_created),
  KEY ix_order_date (date_created),
  KEY ix_order_client (client_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_delivery_info (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  client_id INT NULL,
  client_address_id INT NULL DEFAULT 0,
  client_phone_id INT NULL DEFAULT 0,
  order_id INT NULL,
  phone VARCHAR(255) NULL,
  address MEDIUMTEXT NULL,
  district_name VARCHAR(255) NULL,
  obs MEDIUMTEXT NULL,
  client_name MEDIUMTEXT NULL,
  date_created DATETIME NULL,
  num_mesa VARCHAR(255) NULL DEFAULT '',
  KEY ix_delivery_order (order_id),
  KEY ix_delivery_client (client_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_cart (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  order_id INT NULL,
  date_created DATETIME NULL,
  product_id INT NULL,
  descricao_produto TEXT NULL,
  valor_unit DECIMAL(12,2) NULL DEFAULT 0,
  qtd DOUBLE NULL DEFAULT 0,
  total DECIMAL(12,2) NULL DEFAULT 0,
  KEY ix_cart_order (order_id),
  KEY ix_cart_product (product_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_bill_receive (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  client_id INT NULL,
  date_created DATETIME NULL,
  last_modified DATETIME NULL,
  status VARCHAR(50) NULL,
  merchant_id INT NULL,
  KEY ix_bill_merchant (merchant_id),
  KEY ix_bill_client (client_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_list_bill_receive (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  order_id INT NULL,
  bill_receive_id INT NULL,
  KEY ix_list_bill_order (order_id),
  KEY ix_list_bill_bill (bill_receive_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_bot_message_default (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  merchant_id INT NULL,
  msg_apresentacao MEDIUMTEXT NULL,
  msg_menu_inicial MEDIUMTEXT NULL,
  msg_final MEDIUMTEXT NULL,
  msg_produto_add MEDIUMTEXT NULL,
  msg_menu_pos_compra MEDIUMTEXT NULL,
  msg_solicita_nome_cliente MEDIUMTEXT NULL,
  msg_confirma_nome_cliente MEDIUMTEXT NULL,
  msg_menu_tipo_retirada MEDIUMTEXT NULL,
  msg_menu_bairro MEDIUMTEXT NULL,
  msg_menu_confirma_endereco MEDIUMTEXT NULL,
  msg_menu_cadastro_endereco MEDIUMTEXT NULL,
  msg_menu_pagamento MEDIUMTEXT NULL,
  msg_menu_confirma_troco MEDIUMTEXT NULL,
  msg_menu_cadastra_troco MEDIUMTEXT NULL,
  msg_menu_observacao MEDIUMTEXT NULL,
  msg_menu_confirma_pedido MEDIUMTEXT NULL,
  msg_menu_categoria MEDIUMTEXT NULL,
  msg_menu_produto MEDIUMTEXT NULL,
  msg_menu_quantidade MEDIUMTEXT NULL,
  msg_pedido_confirmado MEDIUMTEXT NULL,
  msg_pedido_cancelado MEDIUMTEXT NULL,
  msg_falar_atendente MEDIUMTEXT NULL,
  cardapio_diario MEDIUMTEXT NULL,
  msg_forma_pagamento MEDIUMTEXT NULL,
  msg_status_em_preparo MEDIUMTEXT NULL,
  msg_status_pronto MEDIUMTEXT NULL,
  msg_status_saiu_entrega MEDIUMTEXT NULL,
  msg_status_entregue MEDIUMTEXT NULL,
  msg_status_cancelado MEDIUMTEXT NULL,
  KEY ix_bot_message_merchant (merchant_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_bot_interaction (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  message_id MEDIUMTEXT NULL,
  merchant_id INT NULL,
  district_id INT NULL DEFAULT 0,
  category_select INT NULL DEFAULT 0,
  cmd_catg_select BIGINT NULL DEFAULT 0,
  product_select INT NULL DEFAULT 0,
  cmd_prod_select BIGINT NULL DEFAULT 0,
  number_whatsapp VARCHAR(255) NULL,
  date_created DATETIME NULL,
  last_modified DATETIME NULL,
  stage VARCHAR(100) NULL DEFAULT '',
  name MEDIUMTEXT NULL,
  address MEDIUMTEXT NULL,
  KEY ix_bot_interaction_chat (number_whatsapp, merchant_id),
  KEY ix_bot_interaction_merchant (merchant_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_bot_order_temp (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  number_whatsapp VARCHAR(255) NULL,
  merchant_id INT NULL,
  payment_id INT NULL DEFAULT 0,
  address_id INT NULL DEFAULT 0,
  date_created DATETIME NULL,
  type_out VARCHAR(50) NULL DEFAULT '',
  remark MEDIUMTEXT NULL,
  delivery_fee DECIMAL(12,2) NULL DEFAULT 0,
  subtotal DECIMAL(12,2) NULL DEFAULT 0,
  total DECIMAL(12,2) NULL DEFAULT 0,
  paid_out DECIMAL(12,2) NULL DEFAULT 0,
  change_money DECIMAL(12,2) NULL DEFAULT 0,
  KEY ix_bot_order_chat (number_whatsapp, merchant_id),
  KEY ix_bot_order_merchant (merchant_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mt_bot_cart_temp (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  order_id INT NULL,
  description TEXT NULL,
  type_unit VARCHAR(50) NULL,
  qty DOUBLE NULL DEFAULT 0,
  product_id INT NULL,
  product_value DECIMAL(12,2) NULL DEFAULT 0,
  total DECIMAL(12,2) NULL DEFAULT 0,
  KEY ix_bot_cart_order (order_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
