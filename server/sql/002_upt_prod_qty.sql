-- UPT_PROD_QTY(product id, quantity, sign): moves the stock of one product.
-- '-' subtracts, '+' adds; any other sign leaves the stock as it is. Stock may go below zero.
-- SQL SECURITY INVOKER: the client account runs it with its own UPDATE right on mt_product, so
-- the procedure lends it nothing.
CREATE OR REPLACE PROCEDURE UPT_PROD_QTY(IN p_product_id INT, IN p_qty DOUBLE, IN p_sign VARCHAR(1))
  SQL SECURITY INVOKER
  MODIFIES SQL DATA
  UPDATE mt_product
     SET qtd = COALESCE(qtd, 0) + CASE p_sign WHEN '+' THEN p_qty WHEN '-' THEN -p_qty ELSE 0 END
   WHERE id = p_product_id;
