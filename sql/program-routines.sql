-- SPDX-License-Identifier: GPL-3.0-or-later
-- The program's actions on a server, as stored routines that run with the
-- rights of whoever installs them. The program's shared account may only
-- call them (program-grants.sql): every routine is told who acts (the
-- session's server, the call sign of the login and the MD5 digest of the
-- password) and checks, here on the server, that the account exists, is
-- not isolated, that the digest is its own, and that the rules of uploads,
-- single QSOs, deletes, imports and user administration let it do what it
-- asks. A copy of the program changed by someone can do no more.
--
-- Loaded once into each of the two databases, after the tables, with the
-- placeholders replaced:
--   @HERE@       club or community: which database this copy goes into
--   @CLUB@       the club database's name
--   @COMMUNITY@  the community database's name
-- Both databases must be on one server: a session of one server writes to
-- the other, and the routines check the acting user against the users
-- table of the server he logged in to. Loading again replaces the routines.
--
-- The texts of the tables are compared as the tables do: user names by
-- utf8mb4_unicode_ci (letter case ignored), QSO rows byte for byte
-- (utf8mb4_bin).
--
-- Two small tables of the routines' own sit next to the site's tables
-- (created when missing, never touched by the web sites, not readable or
-- writable by the program's account): a row per log name that an upload
-- began, locked while that upload runs, with its connection and
-- transaction (qd_upload_begun), and a row per connection whose versions
-- tell a routine which transaction it runs in (qd_upload_trx). See
-- qd_transaction and qd_upload_begin below.
--
-- No routine leaves a temporary table on the caller's connection: the
-- caller could reshape it and rename it to the name of a users or groups
-- table, and every routine he calls afterwards would read his table
-- instead of the site's.

-- Made anew: what earlier uploads left in it tells nothing any more.
CREATE OR REPLACE TABLE qd_upload_begun (
  name       VARCHAR(255) NOT NULL,
  connection BIGINT UNSIGNED NOT NULL DEFAULT 0,
  creator    VARCHAR(255) NOT NULL DEFAULT '',
  trx        BIGINT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;

-- Versioned by transaction: a row's start is the number of the transaction
-- that wrote it last, a number the server never gives twice.
CREATE TABLE IF NOT EXISTS qd_upload_trx (
  connection BIGINT UNSIGNED NOT NULL,
  turn       TINYINT UNSIGNED NOT NULL DEFAULT 0,
  trx_start  BIGINT UNSIGNED GENERATED ALWAYS AS ROW START INVISIBLE,
  trx_end    BIGINT UNSIGNED GENERATED ALWAYS AS ROW END INVISIBLE,
  PERIOD FOR SYSTEM_TIME(trx_start, trx_end),
  PRIMARY KEY (connection)
) ENGINE=InnoDB WITH SYSTEM VERSIONING;
-- Nor do the rows of the connections that uploaded, and their older
-- versions.
DELETE FROM qd_upload_trx;
DELETE HISTORY FROM qd_upload_trx;

-- Left by an earlier version of these routines.
DROP TABLE IF EXISTS qd_upload_chain;
DROP PROCEDURE IF EXISTS qd_upload_chain;

DELIMITER $$

-- Who acts: o_ok when the call sign has an account on the server of the
-- session ('0' the club, '1' the community) that is not isolated and whose
-- stored digest, not empty, is exactly p_digest. Then o_group is the first
-- group of the account (0 for none) and o_permlog its upload right.
CREATE OR REPLACE PROCEDURE qd_caller(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    OUT o_ok BOOLEAN, OUT o_group INT, OUT o_permlog VARCHAR(64) CHARACTER SET utf8mb4)
    READS SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_id INT DEFAULT NULL;
    DECLARE v_block VARCHAR(64) CHARACTER SET utf8mb4 DEFAULT NULL;
    DECLARE v_pass VARCHAR(255) CHARACTER SET utf8mb4 DEFAULT '';
    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
    SET o_ok = FALSE, o_group = 0, o_permlog = NULL;
    IF p_session = '0' THEN
        SELECT id, block, permlog, logpassword INTO v_id, v_block, o_permlog, v_pass
          FROM `@CLUB@`.jos_users WHERE username = p_login COLLATE utf8mb4_unicode_ci LIMIT 1;
        IF v_id IS NOT NULL THEN
            SELECT group_id INTO o_group FROM `@CLUB@`.jos_user_usergroup_map WHERE user_id = v_id LIMIT 1;
        END IF;
    ELSEIF p_session = '1' THEN
        SELECT id, block, permlog, logpassword INTO v_id, v_block, o_permlog, v_pass
          FROM `@COMMUNITY@`.quirvo_users WHERE username = p_login COLLATE utf8mb4_unicode_ci LIMIT 1;
        IF v_id IS NOT NULL THEN
            SELECT group_id INTO o_group FROM `@COMMUNITY@`.quirvo_user_usergroup_map WHERE user_id = v_id LIMIT 1;
        END IF;
    END IF;
    SET o_ok = v_id IS NOT NULL AND v_block = '0' AND COALESCE(v_pass, '') <> ''
               AND CAST(v_pass AS BINARY) = CAST(p_digest AS BINARY);
    IF NOT o_ok THEN
        SET o_group = 0, o_permlog = NULL;
    END IF;
END$$

-- Refuses, as an error, anyone who is not who he says.
CREATE OR REPLACE PROCEDURE qd_known(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    OUT o_group INT, OUT o_permlog VARCHAR(64) CHARACTER SET utf8mb4)
    READS SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_ok BOOLEAN;
    CALL qd_caller(p_session, p_login, p_digest, v_ok, o_group, o_permlog);
    IF NOT v_ok THEN
        SIGNAL SQLSTATE '42000' SET MYSQL_ERRNO = 1045,
            MESSAGE_TEXT = 'Quirvo+Dex: usuario o contraseña no válidos.';
    END IF;
END$$

-- The servers a user may write to, as a list ('club', 'community', both
-- or none): p_whole for the upload of a whole log, else for one QSO.
-- p_owner: the log's creator is the acting user.
CREATE OR REPLACE FUNCTION qd_targets(
    p_whole BOOLEAN, p_session VARCHAR(8) CHARACTER SET utf8mb4, p_admin BOOLEAN,
    p_permlog VARCHAR(64) CHARACTER SET utf8mb4, p_owner BOOLEAN)
    RETURNS VARCHAR(32) CHARACTER SET utf8mb4
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v_club BOOLEAN DEFAULT COALESCE(p_session = '0', FALSE);
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4 DEFAULT COALESCE(p_permlog, '');
    IF p_whole THEN
        IF p_admin THEN
            RETURN IF(v_club, 'club,community', 'community');
        END IF;
        IF NOT p_owner THEN
            RETURN '';
        END IF;
        IF v_club THEN
            RETURN CASE v_permlog WHEN '1' THEN 'club' WHEN '0' THEN 'club,community'
                                  WHEN '4' THEN 'community' ELSE '' END;
        END IF;
        RETURN IF(v_permlog = '4', 'community', '');
    END IF;
    IF p_admin THEN
        IF v_club THEN
            RETURN CASE v_permlog WHEN '1' THEN 'club' WHEN '0' THEN 'club,community'
                                  WHEN '3' THEN 'club,community' WHEN '4' THEN 'community' ELSE '' END;
        END IF;
        RETURN IF(v_permlog IN ('3', '4'), 'community', '');
    END IF;
    IF v_club THEN
        RETURN CASE WHEN v_permlog = '3' THEN 'club,community'
                    WHEN NOT p_owner THEN ''
                    WHEN v_permlog = '1' THEN 'club'
                    WHEN v_permlog = '0' THEN 'club,community'
                    WHEN v_permlog = '4' THEN 'community'
                    ELSE '' END;
    END IF;
    RETURN CASE WHEN v_permlog = '3' THEN 'community'
                WHEN v_permlog = '4' AND p_owner THEN 'community'
                ELSE '' END;
END$$

-- Refuses, as an error, a user who may not write QSOs of a log of
-- p_creator to this server; o_admin tells whether he is an administrator.
CREATE OR REPLACE PROCEDURE qd_writer(
    IN p_whole BOOLEAN,
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_creator VARCHAR(255) CHARACTER SET utf8mb4,
    OUT o_admin BOOLEAN)
    READS SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    SET o_admin = v_group = 8;
    IF FIND_IN_SET('@HERE@', qd_targets(p_whole, p_session, o_admin, v_permlog,
                   CAST(p_creator AS BINARY) = CAST(UPPER(p_login) AS BINARY))) = 0 THEN
        SIGNAL SQLSTATE '42000' SET MYSQL_ERRNO = 1142,
            MESSAGE_TEXT = 'Quirvo+Dex: no tiene permiso para escribir este LOG en este servidor.';
    END IF;
END$$

-- Whether a row of the log p_name records a creator other than p_user
-- (rows without one belong to nobody). With p_lock the rows of the name
-- stay locked until the transaction ends.
CREATE OR REPLACE PROCEDURE qd_taken(
    IN p_name VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_user VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_lock BOOLEAN,
    OUT o_taken BOOLEAN)
    READS SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_n INT DEFAULT 0;
    IF p_lock THEN
        SELECT COUNT(*) INTO v_n FROM activaciones
         WHERE ACTIVACION = p_name COLLATE utf8mb4_bin AND CREADO IS NOT NULL AND CREADO <> ''
           AND CREADO <> p_user COLLATE utf8mb4_bin
         FOR UPDATE;
    ELSE
        SELECT COUNT(*) INTO v_n FROM activaciones
         WHERE ACTIVACION = p_name COLLATE utf8mb4_bin AND CREADO IS NOT NULL AND CREADO <> ''
           AND CREADO <> p_user COLLATE utf8mb4_bin;
    END IF;
    SET o_taken = v_n > 0;
END$$

-- Login: one row (outcome, group). The outcome is 'ok', 'sin-clave' (no
-- digest stored), 'bloqueado' (no account, or isolated) or 'clave' (another
-- password). The club asks for a digest first, the community for the
-- account first, as the login tells its users.
CREATE OR REPLACE PROCEDURE qd_login(
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4)
    READS SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_ok BOOLEAN;
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    DECLARE v_found BOOLEAN DEFAULT FALSE;
    DECLARE v_block VARCHAR(64) CHARACTER SET utf8mb4 DEFAULT NULL;
    DECLARE v_pass VARCHAR(255) CHARACTER SET utf8mb4 DEFAULT '';
    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
    IF '@HERE@' = 'club' THEN
        SELECT TRUE, block, logpassword INTO v_found, v_block, v_pass
          FROM jos_users WHERE username = p_login COLLATE utf8mb4_unicode_ci LIMIT 1;
    ELSE
        SELECT TRUE, block, logpassword INTO v_found, v_block, v_pass
          FROM quirvo_users WHERE username = p_login COLLATE utf8mb4_unicode_ci LIMIT 1;
    END IF;
    CALL qd_caller(IF('@HERE@' = 'club', '0', '1'), p_login, p_digest, v_ok, v_group, v_permlog);
    IF '@HERE@' = 'club' THEN
        SELECT CASE WHEN COALESCE(v_pass, '') = '' THEN 'sin-clave'
                    WHEN NOT v_found OR v_block <> '0' THEN 'bloqueado'
                    WHEN NOT v_ok THEN 'clave'
                    ELSE 'ok' END AS outcome, v_group AS group_id;
    ELSE
        SELECT CASE WHEN NOT v_found OR v_block <> '0' THEN 'bloqueado'
                    WHEN COALESCE(v_pass, '') = '' THEN 'sin-clave'
                    WHEN NOT v_ok THEN 'clave'
                    ELSE 'ok' END AS outcome, v_group AS group_id;
    END IF;
END$$

-- The acting user's group and upload right: one row (group_id, permlog).
CREATE OR REPLACE PROCEDURE qd_rights(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4)
    READS SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    SELECT v_group AS group_id, v_permlog AS permlog;
END$$

-- What this server holds under a log name: the stored name of its first
-- row and that row's creator, one row (empty texts when there is none).
CREATE OR REPLACE PROCEDURE qd_log_creator(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_name VARCHAR(255) CHARACTER SET utf8mb4)
    READS SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    DECLARE v_name VARCHAR(255) CHARACTER SET utf8mb4 DEFAULT '';
    DECLARE v_creator VARCHAR(255) CHARACTER SET utf8mb4 DEFAULT '';
    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    SELECT ACTIVACION INTO v_name FROM activaciones WHERE ACTIVACION = p_name COLLATE utf8mb4_bin LIMIT 1;
    SELECT COALESCE(CREADO, '') INTO v_creator FROM activaciones
     WHERE ACTIVACION = v_name COLLATE utf8mb4_bin LIMIT 1;
    SELECT v_name AS name, v_creator AS creator;
END$$

-- The transaction this call runs in, by its number; NULL outside one (in
-- autocommit each statement of a routine is a transaction of its own). The
-- calls of one upload (qd_upload_begin for each log name, then the rows)
-- run inside one open transaction, and a name begun there stays checked
-- and locked until that transaction ends. Its rows then need no second
-- look, which would read every row the upload has stored so far. A name
-- counts as begun only for the transaction that began it: a commit, a
-- rollback, a reset of the connection or another account on it all end
-- that transaction, and the next one has another number.
CREATE OR REPLACE PROCEDURE qd_transaction(OUT o_trx BIGINT UNSIGNED)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    SET o_trx = NULL;
    IF @@in_transaction = 1 THEN
        -- Writing the connection's row makes its start this transaction's
        -- number (written once more in one transaction, it keeps it).
        INSERT INTO qd_upload_trx (connection) VALUES (CONNECTION_ID())
            ON DUPLICATE KEY UPDATE turn = 1 - turn;
        SELECT trx_start INTO o_trx FROM qd_upload_trx WHERE connection = CONNECTION_ID();
    END IF;
END$$

-- A whole-log upload, first step, once for each log name its rows carry:
-- the rows of that name are deleted. A user who is not an administrator
-- may not replace a log that records another creator: 'ajeno' then, and
-- nothing is deleted; else 'ok'. Run inside the upload's transaction, which
-- keeps the name's rows locked until it ends.
--
-- One upload at a time begins a log name: the name's row in
-- qd_upload_begun stays locked until the transaction that wrote it ends,
-- at any isolation level, and another begin of the name waits here for it.
-- Without that, an upload at an isolation that locks no gaps between rows
-- could keep a name begun while another user stores a log of that name,
-- and then add its own rows to that log, trusted as its own.
CREATE OR REPLACE PROCEDURE qd_upload_begin(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_creator VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_name VARCHAR(255) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_admin BOOLEAN;
    DECLARE v_taken BOOLEAN DEFAULT FALSE;
    DECLARE v_trx BIGINT UNSIGNED DEFAULT NULL;
    CALL qd_writer(TRUE, p_session, p_login, p_digest, p_creator, v_admin);
    -- Waits for an upload of the name still running; what a finished one
    -- left is not trusted any more.
    INSERT INTO qd_upload_begun (name) VALUES (p_name)
        ON DUPLICATE KEY UPDATE connection = 0, creator = '', trx = 0;
    IF NOT v_admin THEN
        CALL qd_taken(p_name, UPPER(p_login), TRUE, v_taken);
    END IF;
    IF v_taken THEN
        SELECT 'ajeno' AS outcome;
    ELSE
        DELETE FROM activaciones WHERE ACTIVACION = p_name COLLATE utf8mb4_bin;
        -- The name is this user's until the transaction ends: the rows of
        -- the upload that carry it are not looked at again.
        IF NOT v_admin THEN
            CALL qd_transaction(v_trx);
            IF v_trx IS NOT NULL THEN
                UPDATE qd_upload_begun SET connection = CONNECTION_ID(), creator = UPPER(p_login), trx = v_trx
                 WHERE name = p_name COLLATE utf8mb4_bin;
            END IF;
        END IF;
        SELECT 'ok' AS outcome;
    END IF;
END$$

-- A whole-log upload, second step, for each batch of rows: p_rows is a
-- JSON array of rows, each an array of the 13 texts in column order; they
-- are stored with p_creator as CREADO. 'ajeno' when a name of the batch
-- records another creator (for users who are not administrators), else
-- 'ok'. The rows of a name that this upload began in the transaction it
-- still runs in (qd_transaction) are the user's and are stored first,
-- without a look; only the rest, if any, have their names looked up (a
-- name found taken leaves them unstored).
CREATE OR REPLACE PROCEDURE qd_upload_rows(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_creator VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_rows LONGTEXT CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_admin BOOLEAN;
    DECLARE v_taken BOOLEAN DEFAULT FALSE;
    DECLARE v_trx BIGINT UNSIGNED DEFAULT NULL;
    DECLARE v_user VARCHAR(255) CHARACTER SET utf8mb4;
    DECLARE v_stored BIGINT DEFAULT 0;
    DECLARE v_all BOOLEAN DEFAULT FALSE;
    DECLARE v_done BOOLEAN DEFAULT FALSE;
    DECLARE v_name VARCHAR(255) CHARACTER SET utf8mb4;
    -- The names of the rows that are not of a begun name.
    DECLARE v_names CURSOR FOR
        SELECT DISTINCT j.n FROM JSON_TABLE(p_rows, '$[*]' COLUMNS (n VARCHAR(255) CHARACTER SET utf8mb4 PATH '$[0]')) j
         WHERE v_trx IS NULL OR NOT EXISTS (
               SELECT 1 FROM qd_upload_begun b WHERE b.connection = CONNECTION_ID() AND b.trx = v_trx
                  AND b.name = j.n COLLATE utf8mb4_bin AND b.creator = v_user COLLATE utf8mb4_bin);
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_done = TRUE;
    CALL qd_writer(TRUE, p_session, p_login, p_digest, p_creator, v_admin);
    -- JSON_TABLE refuses text that is not JSON.
    IF NOT v_admin THEN
        SET v_user = UPPER(p_login);
        CALL qd_transaction(v_trx);
        IF v_trx IS NOT NULL THEN
            INSERT INTO activaciones (ACTIVACION, ACTIVADOR, PRG, QRZ, QRA, FECHA, HORA, QRG, MODO, QSA, RECIBI,
                                      ENVIE, COMENTARIO, CREADO)
            SELECT c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, p_creator
              FROM JSON_TABLE(p_rows, '$[*]' COLUMNS (
                  c0 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[0]', c1 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[1]',
                  c2 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[2]', c3 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[3]',
                  c4 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[4]', c5 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[5]',
                  c6 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[6]', c7 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[7]',
                  c8 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[8]', c9 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[9]',
                  c10 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[10]', c11 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[11]',
                  c12 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[12]')) j
             WHERE EXISTS (SELECT 1 FROM qd_upload_begun b WHERE b.connection = CONNECTION_ID() AND b.trx = v_trx
                           AND b.name = j.c0 COLLATE utf8mb4_bin AND b.creator = v_user COLLATE utf8mb4_bin);
            SET v_stored = ROW_COUNT();
        END IF;
        -- Every row stored (the upload's own names only): nothing to look up.
        SET v_all = COALESCE(JSON_LENGTH(p_rows) = v_stored, FALSE);
        IF NOT v_all THEN
            OPEN v_names;
            names: LOOP
                FETCH v_names INTO v_name;
                IF v_done THEN
                    LEAVE names;
                END IF;
                CALL qd_taken(v_name, v_user, FALSE, v_taken);
                IF v_taken THEN
                    LEAVE names;
                END IF;
            END LOOP;
            CLOSE v_names;
        END IF;
    END IF;
    -- The rows of an administrator, or the rest of a user's.
    IF NOT v_taken AND NOT v_all THEN
        INSERT INTO activaciones (ACTIVACION, ACTIVADOR, PRG, QRZ, QRA, FECHA, HORA, QRG, MODO, QSA, RECIBI,
                                  ENVIE, COMENTARIO, CREADO)
        SELECT c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, p_creator
          FROM JSON_TABLE(p_rows, '$[*]' COLUMNS (
              c0 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[0]', c1 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[1]',
              c2 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[2]', c3 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[3]',
              c4 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[4]', c5 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[5]',
              c6 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[6]', c7 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[7]',
              c8 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[8]', c9 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[9]',
              c10 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[10]', c11 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[11]',
              c12 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[12]')) j
         WHERE v_trx IS NULL OR NOT EXISTS (
               SELECT 1 FROM qd_upload_begun b WHERE b.connection = CONNECTION_ID() AND b.trx = v_trx
                  AND b.name = j.c0 COLLATE utf8mb4_bin AND b.creator = v_user COLLATE utf8mb4_bin);
    END IF;
    SELECT IF(v_taken, 'ajeno', 'ok') AS outcome;
END$$

-- One new QSO of the log of p_creator. With p_write 0 only the checks run.
-- The outcome: 'ok' (written, or would be), 'ajeno' (the log name records
-- another creator here), 'ya' (p_again and this server holds the QSO: same
-- log name, PRG, QRZ, date and time).
CREATE OR REPLACE PROCEDURE qd_send_qso(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_creator VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_write BOOLEAN, IN p_again BOOLEAN,
    IN p_activacion TEXT CHARACTER SET utf8mb4, IN p_activador TEXT CHARACTER SET utf8mb4,
    IN p_prg TEXT CHARACTER SET utf8mb4, IN p_qrz TEXT CHARACTER SET utf8mb4,
    IN p_qra TEXT CHARACTER SET utf8mb4, IN p_fecha TEXT CHARACTER SET utf8mb4,
    IN p_hora TEXT CHARACTER SET utf8mb4, IN p_qrg TEXT CHARACTER SET utf8mb4,
    IN p_modo TEXT CHARACTER SET utf8mb4, IN p_qsa TEXT CHARACTER SET utf8mb4,
    IN p_recibi TEXT CHARACTER SET utf8mb4, IN p_envie TEXT CHARACTER SET utf8mb4,
    IN p_comentario TEXT CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_admin BOOLEAN;
    DECLARE v_taken BOOLEAN;
    CALL qd_writer(FALSE, p_session, p_login, p_digest, p_creator, v_admin);
    CALL qd_taken(p_activacion, p_creator, FALSE, v_taken);
    IF v_taken THEN
        SELECT 'ajeno' AS outcome;
    ELSEIF p_again AND EXISTS (
            SELECT 1 FROM activaciones WHERE ACTIVACION = p_activacion COLLATE utf8mb4_bin
               AND PRG = p_prg COLLATE utf8mb4_bin AND QRZ = p_qrz COLLATE utf8mb4_bin
               AND FECHA = p_fecha COLLATE utf8mb4_bin AND HORA = p_hora COLLATE utf8mb4_bin) THEN
        SELECT 'ya' AS outcome;
    ELSE
        IF p_write THEN
            INSERT INTO activaciones (ACTIVACION, ACTIVADOR, PRG, QRZ, QRA, FECHA, HORA, QRG, MODO, QSA, RECIBI,
                                      ENVIE, COMENTARIO, CREADO)
            VALUES (p_activacion, p_activador, p_prg, p_qrz, p_qra, p_fecha, p_hora, p_qrg, p_modo, p_qsa,
                    p_recibi, p_envie, p_comentario, p_creator);
        END IF;
        SELECT 'ok' AS outcome;
    END IF;
END$$

-- "Borrar Tabla" on this server, inside the caller's transaction. An
-- administrator deletes any log; another user only a log whose first row on
-- the community server records him as its creator and of which no row here
-- records anyone else. The outcome: 'ok' or 'ajeno' (nothing deleted).
CREATE OR REPLACE PROCEDURE qd_delete_log(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_name VARCHAR(255) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    DECLARE v_creator VARCHAR(255) CHARACTER SET utf8mb4 DEFAULT '';
    DECLARE v_taken BOOLEAN DEFAULT FALSE;
    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    IF v_group <> 8 THEN
        SELECT COALESCE(CREADO, '') INTO v_creator FROM `@COMMUNITY@`.activaciones
         WHERE ACTIVACION = p_name COLLATE utf8mb4_bin LIMIT 1;
        CALL qd_taken(p_name, UPPER(p_login), TRUE, v_taken);
        SET v_taken = v_taken OR CAST(v_creator AS BINARY) <> CAST(UPPER(p_login) AS BINARY);
    END IF;
    IF v_taken THEN
        SELECT 'ajeno' AS outcome;
    ELSE
        DELETE FROM activaciones WHERE ACTIVACION = p_name COLLATE utf8mb4_bin;
        SELECT 'ok' AS outcome;
    END IF;
END$$

-- The logs the acting user may import from this server, the server he is
-- logged in to: every log for an administrator, else those with a row whose
-- creador is his call sign without ".", "/" and "-". One column, the names,
-- in the server's order.
CREATE OR REPLACE PROCEDURE qd_import_list(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4)
    READS SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    IF v_group = 8 THEN
        SELECT DISTINCT activacion FROM activaciones;
    ELSE
        SELECT DISTINCT activacion FROM activaciones
         WHERE creado = REPLACE(REPLACE(REPLACE(p_login, '.', ''), '/', ''), '-', '') COLLATE utf8mb4_bin;
    END IF;
END$$

-- Every row of one log the acting user may import, all 14 columns, in the
-- server's order; an error when he may not.
CREATE OR REPLACE PROCEDURE qd_import_rows(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_name VARCHAR(255) CHARACTER SET utf8mb4)
    READS SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    IF v_group <> 8 AND NOT EXISTS (
            SELECT 1 FROM activaciones WHERE activacion = p_name COLLATE utf8mb4_bin
               AND creado = REPLACE(REPLACE(REPLACE(p_login, '.', ''), '/', ''), '-', '') COLLATE utf8mb4_bin) THEN
        SIGNAL SQLSTATE '42000' SET MYSQL_ERRNO = 1142,
            MESSAGE_TEXT = 'Quirvo+Dex: no tiene permiso para importar este LOG.';
    END IF;
    SELECT ACTIVACION, ACTIVADOR, PRG, QRZ, QRA, FECHA, HORA, QRG, MODO, QSA, RECIBI, ENVIE, COMENTARIO, CREADO
      FROM activaciones WHERE activacion = p_name COLLATE utf8mb4_bin;
END$$

-- An announcement of a logged-in user, kept newest first.
CREATE OR REPLACE PROCEDURE qd_announce(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_de VARCHAR(255) CHARACTER SET utf8mb4, IN p_fecha VARCHAR(64) CHARACTER SET utf8mb4,
    IN p_qrg VARCHAR(64) CHARACTER SET utf8mb4, IN p_modo VARCHAR(64) CHARACTER SET utf8mb4,
    IN p_comentario VARCHAR(255) CHARACTER SET utf8mb4, IN p_imagen VARCHAR(64) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    INSERT INTO cluster (DE, FECHA, QRG, MODO, COMENTARIO, Imagen)
    VALUES (p_de, p_fecha, p_qrg, p_modo, p_comentario, p_imagen);
    -- The reordering is a statement of its own: the row stays when it fails.
    ALTER TABLE cluster ORDER BY id DESC;
END$$

-- User administration: only an administrator of this server, logged in to
-- it, passes.
CREATE OR REPLACE PROCEDURE qd_administrator(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4)
    READS SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    IF v_group <> 8 OR p_session <> IF('@HERE@' = 'club', '0', '1') THEN
        SIGNAL SQLSTATE '42000' SET MYSQL_ERRNO = 1142,
            MESSAGE_TEXT = 'Quirvo+Dex: solo un administrador de este servidor puede hacerlo.';
    END IF;
END$$

-- Every account of this server: user name and id, in the server's order.
CREATE OR REPLACE PROCEDURE qd_user_list(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4)
    READS SQL DATA SQL SECURITY DEFINER
BEGIN
    CALL qd_administrator(p_session, p_login, p_digest);
    IF '@HERE@' = 'club' THEN
        SELECT username, id FROM jos_users;
    ELSE
        SELECT username, id FROM quirvo_users;
    END IF;
END$$

-- The state of one account: one row (permlog, block), none without it.
CREATE OR REPLACE PROCEDURE qd_user_state(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_username VARCHAR(255) CHARACTER SET utf8mb4)
    READS SQL DATA SQL SECURITY DEFINER
BEGIN
    CALL qd_administrator(p_session, p_login, p_digest);
    IF '@HERE@' = 'club' THEN
        SELECT permlog, block FROM jos_users WHERE username = p_username COLLATE utf8mb4_unicode_ci LIMIT 1;
    ELSE
        SELECT permlog, block FROM quirvo_users WHERE username = p_username COLLATE utf8mb4_unicode_ci LIMIT 1;
    END IF;
END$$

-- Sets an account ACTIVADO, BLOQUEADO or AISLADO.
CREATE OR REPLACE PROCEDURE qd_set_user_state(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_username VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_state VARCHAR(16) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_permlog VARCHAR(8) CHARACTER SET utf8mb4 DEFAULT NULL;
    DECLARE v_block INT DEFAULT NULL;
    CALL qd_administrator(p_session, p_login, p_digest);
    CASE p_state COLLATE utf8mb4_bin
        WHEN 'ACTIVADO' THEN SET v_permlog = IF('@HERE@' = 'club', '0', '4'), v_block = 0;
        WHEN 'BLOQUEADO' THEN SET v_permlog = '2', v_block = 0;
        WHEN 'AISLADO' THEN SET v_block = 1;
        ELSE SIGNAL SQLSTATE '22023' SET MESSAGE_TEXT = 'Quirvo+Dex: estado desconocido.';
    END CASE;
    IF '@HERE@' = 'club' THEN
        IF v_permlog IS NOT NULL THEN
            UPDATE jos_users SET permlog = v_permlog WHERE username = p_username COLLATE utf8mb4_unicode_ci;
        END IF;
        UPDATE jos_users SET block = v_block WHERE username = p_username COLLATE utf8mb4_unicode_ci;
    ELSE
        IF v_permlog IS NOT NULL THEN
            UPDATE quirvo_users SET permlog = v_permlog WHERE username = p_username COLLATE utf8mb4_unicode_ci;
        END IF;
        UPDATE quirvo_users SET block = v_block WHERE username = p_username COLLATE utf8mb4_unicode_ci;
    END IF;
END$$

-- Deletes an account by its id; its rows in the group map stay.
CREATE OR REPLACE PROCEDURE qd_delete_user(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_id VARCHAR(32) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    CALL qd_administrator(p_session, p_login, p_digest);
    IF '@HERE@' = 'club' THEN
        DELETE FROM jos_users WHERE id = p_id;
    ELSE
        DELETE FROM quirvo_users WHERE id = p_id;
    END IF;
END$$

DELIMITER ;
