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
-- Both databases must be on one server (or one cluster): a session of one
-- server writes to the other, an upload replaces a log on both in one
-- transaction, and the routines check the acting user against the users
-- table of the server he logged in to. Loading again replaces the routines
-- and keeps the routines' own tables.
--
-- What the shared account cannot do through them:
-- * Act without the password. No value that carries an identity, a digest,
--   a creator or a name may be NULL or empty, and every comparison that
--   decides a right is written so that NULL means "no".
-- * Hold anything past its own call. A routine refuses to run inside the
--   caller's transaction (BEGIN, autocommit off, XA) and runs its own short
--   transaction, committed or rolled back before it returns: a killed
--   connection loses only its own call, and nothing stays locked.
-- * Guess passwords. After qd_setting('login_failures') wrong digests for
--   an account within qd_setting('login_window') seconds, the account is
--   refused for qd_setting('login_lock') seconds, the right password too.
--
-- Call signs are compared in one form: upper case, without ".", "/" and
-- "-" (qd_norm); QSO rows byte for byte. User names are looked up as the
-- users tables compare them (letter case ignored).
--
-- The routines' own tables sit next to the site's tables (created when
-- missing, never touched by the web sites, not readable or writable by the
-- program's account), and each keeps itself bounded:
--   qd_setting       the figures above and those of uploads and announcements
--   qd_login_fail    a row per account with recent wrong passwords
--   qd_upload        a row per upload token, until it expires
--   qd_upload_name   the log names of an upload, while it is open
--   qd_upload_batch  the rows an upload has staged, while it is open
--   qd_log_lock      a row per log name being written, for one call only
--   qd_announced     a row per account that announced, with the time
--
-- No routine leaves a temporary table on the caller's connection: the
-- caller could reshape it and rename it to the name of a users or groups
-- table, and every routine he calls afterwards would read his table
-- instead of the site's.

CREATE TABLE IF NOT EXISTS qd_setting (
  name  VARCHAR(64) CHARACTER SET ascii NOT NULL,
  value INT NOT NULL,
  PRIMARY KEY (name)
) ENGINE=InnoDB;
INSERT IGNORE INTO qd_setting (name, value) VALUES
  ('login_failures', 5), ('login_window', 60), ('login_lock', 60),
  ('upload_minutes', 60), ('upload_rows', 2000000), ('uploads_open', 3),
  ('announce_seconds', 60);

CREATE TABLE IF NOT EXISTS qd_login_fail (
  login        VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
  failures     INT NOT NULL DEFAULT 0,
  first_at     DATETIME(6) NOT NULL,
  locked_until DATETIME(6) NULL DEFAULT NULL,
  PRIMARY KEY (login),
  KEY first_at (first_at)
) ENGINE=InnoDB;

-- An upload in three steps: a token is issued (qd_upload_open), rows are
-- staged under it (qd_upload_rows), and one call replaces the logs on
-- every server at once (qd_upload_commit). state: open, done (committed)
-- or dropped (abandoned, expired, or settled as not done).
CREATE TABLE IF NOT EXISTS qd_upload (
  token   CHAR(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
  session CHAR(1) CHARACTER SET ascii NOT NULL,
  owner   VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
  creator VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
  state   ENUM('open', 'done', 'dropped') NOT NULL DEFAULT 'open',
  staged  INT UNSIGNED NOT NULL DEFAULT 0,
  cleared BOOLEAN NOT NULL DEFAULT FALSE,
  expires DATETIME(6) NOT NULL,
  PRIMARY KEY (token),
  KEY owner (owner),
  KEY expires (expires)
) ENGINE=InnoDB;

-- The log names an upload replaces, given when it opens: the last step
-- locks, checks and deletes these, and stores only rows that carry one.
CREATE TABLE IF NOT EXISTS qd_upload_name (
  token CHAR(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
  name  VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
  PRIMARY KEY (token, name)
) ENGINE=InnoDB;

-- The rows an upload has staged, as the program sent them: a batch a row,
-- a JSON array of rows of 13 texts, read once, by the last step.
CREATE TABLE IF NOT EXISTS qd_upload_batch (
  token CHAR(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
  seq   INT UNSIGNED NOT NULL,
  batch LONGTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
  PRIMARY KEY (token, seq)
) ENGINE=InnoDB;

-- A log name's row is written at the start of every call that writes the
-- name's QSOs and deleted before it commits: a second call for the name
-- waits for the first, at any isolation level, and the table stays empty
-- between calls. Only the community database's copy is used, so that calls
-- made in either database wait for each other.
CREATE TABLE IF NOT EXISTS qd_log_lock (
  name VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
  PRIMARY KEY (name)
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS qd_announced (
  login VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
  at    DATETIME(6) NOT NULL,
  PRIMARY KEY (login)
) ENGINE=InnoDB;

-- Left by earlier versions of these routines, which uploaded in the
-- caller's own (XA) transaction.
DROP TABLE IF EXISTS qd_upload_begun;
DROP TABLE IF EXISTS qd_upload_trx;
DROP TABLE IF EXISTS qd_upload_chain;
DROP PROCEDURE IF EXISTS qd_upload_chain;
DROP PROCEDURE IF EXISTS qd_upload_begin;
DROP PROCEDURE IF EXISTS qd_transaction;
DROP PROCEDURE IF EXISTS qd_taken;
DROP PROCEDURE IF EXISTS qd_writer;

DELIMITER $$

-- A call sign in the one form it is stored and compared in.
CREATE OR REPLACE FUNCTION qd_norm(p VARCHAR(255) CHARACTER SET utf8mb4)
    RETURNS VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin
    DETERMINISTIC NO SQL
BEGIN
    RETURN UPPER(REPLACE(REPLACE(REPLACE(p, '.', ''), '/', ''), '-', '')) COLLATE utf8mb4_bin;
END$$

CREATE OR REPLACE FUNCTION qd_setting(p_name VARCHAR(64) CHARACTER SET ascii)
    RETURNS INT READS SQL DATA
BEGIN
    RETURN (SELECT value FROM qd_setting WHERE name = p_name);
END$$

-- Every granted routine starts here: no call runs inside a transaction of
-- the caller's, so none can keep its locks after it returns.
CREATE OR REPLACE PROCEDURE qd_call_start()
    NO SQL SQL SECURITY DEFINER
BEGIN
    IF @@in_transaction <> 0 OR @@autocommit = 0 THEN
        SIGNAL SQLSTATE '25000' SET MYSQL_ERRNO = 1568,
            MESSAGE_TEXT = 'Quirvo+Dex: las llamadas no pueden ir dentro de una transacción.';
    END IF;
END$$

-- A text value of the caller's that must be there.
CREATE OR REPLACE PROCEDURE qd_require(IN p_value TEXT CHARACTER SET utf8mb4, IN p_what VARCHAR(32))
    NO SQL SQL SECURITY DEFINER
BEGIN
    IF p_value IS NULL OR p_value = '' THEN
        SET @qd_message = CONCAT('Quirvo+Dex: falta ', p_what, '.');
        SIGNAL SQLSTATE '22004' SET MYSQL_ERRNO = 1048, MESSAGE_TEXT = @qd_message;
    END IF;
END$$

-- Who acts: o_ok when the call sign has an account on the server of the
-- session ('0' the club, '1' the community) that is not isolated, whose
-- stored digest, not empty, is exactly p_digest, and that is not held back
-- by too many wrong passwords (o_locked). Then o_group is 8 for an
-- administrator (group 8 among his groups), else his lowest group (0 for
-- none), and o_permlog his upload right. o_found: the account exists.
--
-- A wrong digest for an existing account is counted; it must be called
-- outside any transaction, so that the count stays when the caller's
-- routine then fails.
--
-- An account whose name holds ".", "/" or "-" is refused when its name in
-- the stored form is another account's: that of the account named exactly
-- so, or of an older account of the same form. Logs are recorded under
-- that form, and would otherwise be shared.
CREATE OR REPLACE PROCEDURE qd_caller(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    OUT o_ok BOOLEAN, OUT o_found BOOLEAN, OUT o_locked BOOLEAN,
    OUT o_group INT, OUT o_permlog VARCHAR(64) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_id INT DEFAULT NULL;
    DECLARE v_name VARCHAR(255) CHARACTER SET utf8mb4 DEFAULT NULL;
    DECLARE v_norm VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT NULL;
    DECLARE v_block VARCHAR(64) CHARACTER SET utf8mb4 DEFAULT NULL;
    DECLARE v_pass VARCHAR(255) CHARACTER SET utf8mb4 DEFAULT NULL;
    DECLARE v_shadowed BOOLEAN DEFAULT FALSE;
    DECLARE v_digest_ok BOOLEAN DEFAULT FALSE;
    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
    SET o_ok = FALSE, o_found = FALSE, o_locked = FALSE, o_group = 0, o_permlog = NULL;
    IF p_login IS NULL OR p_login = '' THEN
        SET v_id = NULL;
    ELSEIF p_session <=> '0' THEN
        SELECT id, username, block, permlog, logpassword INTO v_id, v_name, v_block, o_permlog, v_pass
          FROM `@CLUB@`.jos_users WHERE username = p_login COLLATE utf8mb4_unicode_ci ORDER BY id LIMIT 1;
        IF v_id IS NOT NULL THEN
            SET v_norm = qd_norm(v_name);
            IF CAST(UPPER(v_name) AS BINARY) <> CAST(v_norm AS BINARY) THEN
                SET v_shadowed = EXISTS (SELECT 1 FROM `@CLUB@`.jos_users WHERE username = v_norm COLLATE utf8mb4_unicode_ci)
                    OR EXISTS (SELECT 1 FROM `@CLUB@`.jos_users WHERE id < v_id
                                  AND UPPER(REPLACE(REPLACE(REPLACE(username, '.', ''), '/', ''), '-', '')) COLLATE utf8mb4_bin = v_norm);
            END IF;
            SET o_group = IF(EXISTS (SELECT 1 FROM `@CLUB@`.jos_user_usergroup_map WHERE user_id = v_id AND group_id = 8), 8,
                             COALESCE((SELECT MIN(group_id) FROM `@CLUB@`.jos_user_usergroup_map WHERE user_id = v_id), 0));
        END IF;
    ELSEIF p_session <=> '1' THEN
        SELECT id, username, block, permlog, logpassword INTO v_id, v_name, v_block, o_permlog, v_pass
          FROM `@COMMUNITY@`.quirvo_users WHERE username = p_login COLLATE utf8mb4_unicode_ci ORDER BY id LIMIT 1;
        IF v_id IS NOT NULL THEN
            SET v_norm = qd_norm(v_name);
            IF CAST(UPPER(v_name) AS BINARY) <> CAST(v_norm AS BINARY) THEN
                SET v_shadowed = EXISTS (SELECT 1 FROM `@COMMUNITY@`.quirvo_users WHERE username = v_norm COLLATE utf8mb4_unicode_ci)
                    OR EXISTS (SELECT 1 FROM `@COMMUNITY@`.quirvo_users WHERE id < v_id
                                  AND UPPER(REPLACE(REPLACE(REPLACE(username, '.', ''), '/', ''), '-', '')) COLLATE utf8mb4_bin = v_norm);
            END IF;
            SET o_group = IF(EXISTS (SELECT 1 FROM `@COMMUNITY@`.quirvo_user_usergroup_map WHERE user_id = v_id AND group_id = 8), 8,
                             COALESCE((SELECT MIN(group_id) FROM `@COMMUNITY@`.quirvo_user_usergroup_map WHERE user_id = v_id), 0));
        END IF;
    END IF;
    SET o_found = v_id IS NOT NULL AND NOT v_shadowed;
    IF o_found THEN
        SET o_locked = COALESCE((SELECT locked_until > NOW(6) FROM qd_login_fail WHERE login = v_norm), FALSE);
        SET v_digest_ok = COALESCE(v_pass <> '' AND p_digest <> ''
                                   AND CAST(v_pass AS BINARY) = CAST(p_digest AS BINARY), FALSE);
        IF NOT o_locked AND NOT v_digest_ok AND COALESCE(v_pass <> '', FALSE) THEN
            -- Counted within the window; the count that reaches the limit
            -- holds the account back.
            DELETE FROM qd_login_fail WHERE first_at < NOW(6) - INTERVAL qd_setting('login_window') SECOND
               AND COALESCE(locked_until < NOW(6), TRUE) AND login <> v_norm LIMIT 100;
            INSERT INTO qd_login_fail (login, failures, first_at) VALUES (v_norm, 1, NOW(6))
                ON DUPLICATE KEY UPDATE
                    failures = IF(first_at < NOW(6) - INTERVAL qd_setting('login_window') SECOND, 1, failures + 1),
                    first_at = IF(first_at < NOW(6) - INTERVAL qd_setting('login_window') SECOND, NOW(6), first_at);
            UPDATE qd_login_fail SET locked_until = NOW(6) + INTERVAL qd_setting('login_lock') SECOND, failures = 0
             WHERE login = v_norm AND failures >= qd_setting('login_failures');
        END IF;
        SET o_ok = NOT o_locked AND v_digest_ok AND COALESCE(v_block = '0', FALSE);
        IF o_ok THEN
            DELETE FROM qd_login_fail WHERE login = v_norm;
        END IF;
    END IF;
    IF NOT o_ok THEN
        SET o_group = 0, o_permlog = NULL;
    END IF;
END$$

-- Refuses, as an error, anyone who is not who he says. Outside any
-- transaction (see qd_caller).
CREATE OR REPLACE PROCEDURE qd_known(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    OUT o_group INT, OUT o_permlog VARCHAR(64) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_ok BOOLEAN;
    DECLARE v_found BOOLEAN;
    DECLARE v_locked BOOLEAN;
    CALL qd_call_start();
    CALL qd_caller(p_session, p_login, p_digest, v_ok, v_found, v_locked, o_group, o_permlog);
    IF v_locked THEN
        SIGNAL SQLSTATE '42000' SET MYSQL_ERRNO = 1045,
            MESSAGE_TEXT = 'Quirvo+Dex: demasiados intentos fallidos; espere un minuto.';
    END IF;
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
    DECLARE v_admin BOOLEAN DEFAULT COALESCE(p_admin, FALSE);
    DECLARE v_owner BOOLEAN DEFAULT COALESCE(p_owner, FALSE);
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4 DEFAULT COALESCE(p_permlog, '');
    IF COALESCE(p_whole, FALSE) THEN
        IF v_admin THEN
            RETURN IF(v_club, 'club,community', 'community');
        END IF;
        IF NOT v_owner THEN
            RETURN '';
        END IF;
        IF v_club THEN
            RETURN CASE v_permlog WHEN '1' THEN 'club' WHEN '0' THEN 'club,community'
                                  WHEN '4' THEN 'community' ELSE '' END;
        END IF;
        RETURN IF(v_permlog = '4', 'community', '');
    END IF;
    IF v_admin THEN
        IF v_club THEN
            RETURN CASE v_permlog WHEN '1' THEN 'club' WHEN '0' THEN 'club,community'
                                  WHEN '3' THEN 'club,community' WHEN '4' THEN 'community' ELSE '' END;
        END IF;
        RETURN IF(v_permlog IN ('3', '4'), 'community', '');
    END IF;
    IF v_club THEN
        RETURN CASE WHEN v_permlog = '3' THEN 'club,community'
                    WHEN NOT v_owner THEN ''
                    WHEN v_permlog = '1' THEN 'club'
                    WHEN v_permlog = '0' THEN 'club,community'
                    WHEN v_permlog = '4' THEN 'community'
                    ELSE '' END;
    END IF;
    RETURN CASE WHEN v_permlog = '3' THEN 'community'
                WHEN v_permlog = '4' AND v_owner THEN 'community'
                ELSE '' END;
END$$

-- Whether the servers asked for (p_targets: 'club', 'community' or both,
-- nothing else) are all among those allowed.
CREATE OR REPLACE FUNCTION qd_targets_allowed(
    p_targets VARCHAR(32) CHARACTER SET utf8mb4, p_allowed VARCHAR(32) CHARACTER SET utf8mb4)
    RETURNS BOOLEAN DETERMINISTIC NO SQL
BEGIN
    RETURN COALESCE(p_targets IN ('club', 'community', 'club,community')
                    AND (FIND_IN_SET('club', p_targets) = 0 OR FIND_IN_SET('club', p_allowed) > 0)
                    AND (FIND_IN_SET('community', p_targets) = 0 OR FIND_IN_SET('community', p_allowed) > 0), FALSE);
END$$

-- Whether a row of the log p_name on the servers p_targets records a
-- creator other than the call sign p_norm (in the stored form). Rows
-- without a creator belong to nobody.
CREATE OR REPLACE FUNCTION qd_taken(
    p_name VARCHAR(255) CHARACTER SET utf8mb4, p_norm VARCHAR(255) CHARACTER SET utf8mb4,
    p_targets VARCHAR(32) CHARACTER SET utf8mb4)
    RETURNS BOOLEAN READS SQL DATA
BEGIN
    RETURN (FIND_IN_SET('club', p_targets) > 0 AND EXISTS (
                SELECT 1 FROM `@CLUB@`.activaciones WHERE ACTIVACION = p_name COLLATE utf8mb4_bin
                   AND COALESCE(CREADO, '') <> ''
                   AND UPPER(REPLACE(REPLACE(REPLACE(CREADO, '.', ''), '/', ''), '-', '')) COLLATE utf8mb4_bin
                       <> p_norm COLLATE utf8mb4_bin))
        OR (FIND_IN_SET('community', p_targets) > 0 AND EXISTS (
                SELECT 1 FROM `@COMMUNITY@`.activaciones WHERE ACTIVACION = p_name COLLATE utf8mb4_bin
                   AND COALESCE(CREADO, '') <> ''
                   AND UPPER(REPLACE(REPLACE(REPLACE(CREADO, '.', ''), '/', ''), '-', '')) COLLATE utf8mb4_bin
                       <> p_norm COLLATE utf8mb4_bin));
END$$

-- Takes the name's lock for the rest of the caller's transaction: another
-- call that writes the name waits until it ends.
CREATE OR REPLACE PROCEDURE qd_lock_name(IN p_name VARCHAR(255) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    INSERT INTO `@COMMUNITY@`.qd_log_lock (name) VALUES (p_name) ON DUPLICATE KEY UPDATE name = VALUES(name);
END$$

-- The greatest length, in characters, that each column of a database's
-- table of QSOs takes; a site may have narrower columns than ours.
CREATE OR REPLACE PROCEDURE qd_widths(
    IN p_db VARCHAR(64) CHARACTER SET utf8mb4,
    OUT m0 BIGINT, OUT m1 BIGINT, OUT m2 BIGINT, OUT m3 BIGINT, OUT m4 BIGINT, OUT m5 BIGINT,
    OUT m6 BIGINT, OUT m7 BIGINT, OUT m8 BIGINT, OUT m9 BIGINT, OUT m10 BIGINT, OUT m11 BIGINT,
    OUT m12 BIGINT, OUT m13 BIGINT)
    READS SQL DATA SQL SECURITY DEFINER
BEGIN
    SELECT COALESCE(MAX(IF(UPPER(COLUMN_NAME) = 'ACTIVACION', CHARACTER_MAXIMUM_LENGTH, NULL)), 1 << 40),
           COALESCE(MAX(IF(UPPER(COLUMN_NAME) = 'ACTIVADOR', CHARACTER_MAXIMUM_LENGTH, NULL)), 1 << 40),
           COALESCE(MAX(IF(UPPER(COLUMN_NAME) = 'PRG', CHARACTER_MAXIMUM_LENGTH, NULL)), 1 << 40),
           COALESCE(MAX(IF(UPPER(COLUMN_NAME) = 'QRZ', CHARACTER_MAXIMUM_LENGTH, NULL)), 1 << 40),
           COALESCE(MAX(IF(UPPER(COLUMN_NAME) = 'QRA', CHARACTER_MAXIMUM_LENGTH, NULL)), 1 << 40),
           COALESCE(MAX(IF(UPPER(COLUMN_NAME) = 'FECHA', CHARACTER_MAXIMUM_LENGTH, NULL)), 1 << 40),
           COALESCE(MAX(IF(UPPER(COLUMN_NAME) = 'HORA', CHARACTER_MAXIMUM_LENGTH, NULL)), 1 << 40),
           COALESCE(MAX(IF(UPPER(COLUMN_NAME) = 'QRG', CHARACTER_MAXIMUM_LENGTH, NULL)), 1 << 40),
           COALESCE(MAX(IF(UPPER(COLUMN_NAME) = 'MODO', CHARACTER_MAXIMUM_LENGTH, NULL)), 1 << 40),
           COALESCE(MAX(IF(UPPER(COLUMN_NAME) = 'QSA', CHARACTER_MAXIMUM_LENGTH, NULL)), 1 << 40),
           COALESCE(MAX(IF(UPPER(COLUMN_NAME) = 'RECIBI', CHARACTER_MAXIMUM_LENGTH, NULL)), 1 << 40),
           COALESCE(MAX(IF(UPPER(COLUMN_NAME) = 'ENVIE', CHARACTER_MAXIMUM_LENGTH, NULL)), 1 << 40),
           COALESCE(MAX(IF(UPPER(COLUMN_NAME) = 'COMENTARIO', CHARACTER_MAXIMUM_LENGTH, NULL)), 1 << 40),
           COALESCE(MAX(IF(UPPER(COLUMN_NAME) = 'CREADO', CHARACTER_MAXIMUM_LENGTH, NULL)), 1 << 40)
      INTO m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13
      FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = p_db AND TABLE_NAME = 'activaciones';
END$$

-- The widths that the QSOs of p_targets must keep to: the narrower of the
-- servers' columns.
CREATE OR REPLACE PROCEDURE qd_target_widths(
    IN p_targets VARCHAR(32) CHARACTER SET utf8mb4,
    OUT m0 BIGINT, OUT m1 BIGINT, OUT m2 BIGINT, OUT m3 BIGINT, OUT m4 BIGINT, OUT m5 BIGINT,
    OUT m6 BIGINT, OUT m7 BIGINT, OUT m8 BIGINT, OUT m9 BIGINT, OUT m10 BIGINT, OUT m11 BIGINT,
    OUT m12 BIGINT, OUT m13 BIGINT)
    READS SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE n0, n1, n2, n3, n4, n5, n6, n7, n8, n9, n10, n11, n12, n13 BIGINT DEFAULT 1 << 40;
    SET m0 = 1 << 40, m1 = 1 << 40, m2 = 1 << 40, m3 = 1 << 40, m4 = 1 << 40, m5 = 1 << 40, m6 = 1 << 40,
        m7 = 1 << 40, m8 = 1 << 40, m9 = 1 << 40, m10 = 1 << 40, m11 = 1 << 40, m12 = 1 << 40, m13 = 1 << 40;
    IF FIND_IN_SET('club', p_targets) > 0 THEN
        CALL qd_widths('@CLUB@', m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13);
    END IF;
    IF FIND_IN_SET('community', p_targets) > 0 THEN
        CALL qd_widths('@COMMUNITY@', n0, n1, n2, n3, n4, n5, n6, n7, n8, n9, n10, n11, n12, n13);
        SET m0 = LEAST(m0, n0), m1 = LEAST(m1, n1), m2 = LEAST(m2, n2), m3 = LEAST(m3, n3), m4 = LEAST(m4, n4),
            m5 = LEAST(m5, n5), m6 = LEAST(m6, n6), m7 = LEAST(m7, n7), m8 = LEAST(m8, n8), m9 = LEAST(m9, n9),
            m10 = LEAST(m10, n10), m11 = LEAST(m11, n11), m12 = LEAST(m12, n12), m13 = LEAST(m13, n13);
    END IF;
END$$

-- Login: one row (outcome, group). The outcome is 'ok', 'sin-clave' (no
-- digest stored), 'bloqueado' (no account, or isolated), 'clave' (another
-- password) or 'espera' (held back after too many wrong passwords). The
-- club asks for a digest first, the community for the account first, as
-- the login tells its users.
CREATE OR REPLACE PROCEDURE qd_login(
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_ok BOOLEAN;
    DECLARE v_found BOOLEAN;
    DECLARE v_locked BOOLEAN;
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    DECLARE v_block VARCHAR(64) CHARACTER SET utf8mb4 DEFAULT NULL;
    DECLARE v_pass VARCHAR(255) CHARACTER SET utf8mb4 DEFAULT NULL;
    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
    CALL qd_call_start();
    IF COALESCE(p_login, '') <> '' THEN
        IF '@HERE@' = 'club' THEN
            SELECT block, logpassword INTO v_block, v_pass
              FROM jos_users WHERE username = p_login COLLATE utf8mb4_unicode_ci ORDER BY id LIMIT 1;
        ELSE
            SELECT block, logpassword INTO v_block, v_pass
              FROM quirvo_users WHERE username = p_login COLLATE utf8mb4_unicode_ci ORDER BY id LIMIT 1;
        END IF;
    END IF;
    CALL qd_caller(IF('@HERE@' = 'club', '0', '1'), p_login, p_digest, v_ok, v_found, v_locked, v_group, v_permlog);
    IF '@HERE@' = 'club' THEN
        SELECT CASE WHEN COALESCE(v_pass, '') = '' THEN 'sin-clave'
                    WHEN NOT v_found OR NOT COALESCE(v_block = '0', FALSE) THEN 'bloqueado'
                    WHEN v_locked THEN 'espera'
                    WHEN NOT v_ok THEN 'clave'
                    ELSE 'ok' END AS outcome, v_group AS group_id;
    ELSE
        SELECT CASE WHEN NOT v_found OR NOT COALESCE(v_block = '0', FALSE) THEN 'bloqueado'
                    WHEN COALESCE(v_pass, '') = '' THEN 'sin-clave'
                    WHEN v_locked THEN 'espera'
                    WHEN NOT v_ok THEN 'clave'
                    ELSE 'ok' END AS outcome, v_group AS group_id;
    END IF;
END$$

-- The acting user's group and upload right: one row (group_id, permlog).
CREATE OR REPLACE PROCEDURE qd_rights(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    SELECT v_group AS group_id, v_permlog AS permlog;
END$$

-- What this server holds under a log name: the stored name and a creator
-- its rows record (another creator's first, where rows record several),
-- one row (empty texts when there is none).
CREATE OR REPLACE PROCEDURE qd_log_creator(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_name VARCHAR(255) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    DECLARE v_norm VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
    DECLARE v_name VARCHAR(255) CHARACTER SET utf8mb4 DEFAULT '';
    DECLARE v_creator VARCHAR(255) CHARACTER SET utf8mb4 DEFAULT '';
    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    CALL qd_require(p_name, 'el nombre del LOG');
    SET v_norm = qd_norm(p_login);
    -- Reads that stop at their first row, rather than an order over every
    -- row of the log.
    SELECT ACTIVACION, CREADO INTO v_name, v_creator FROM activaciones
     WHERE ACTIVACION = p_name COLLATE utf8mb4_bin AND COALESCE(CREADO, '') <> ''
       AND UPPER(REPLACE(REPLACE(REPLACE(CREADO, '.', ''), '/', ''), '-', '')) COLLATE utf8mb4_bin <> v_norm
     LIMIT 1;
    IF v_name = '' THEN
        SELECT ACTIVACION, CREADO INTO v_name, v_creator FROM activaciones
         WHERE ACTIVACION = p_name COLLATE utf8mb4_bin AND COALESCE(CREADO, '') <> '' LIMIT 1;
    END IF;
    IF v_name = '' THEN
        SELECT ACTIVACION, '' INTO v_name, v_creator FROM activaciones
         WHERE ACTIVACION = p_name COLLATE utf8mb4_bin LIMIT 1;
    END IF;
    SELECT v_name AS name, v_creator AS creator;
END$$

-- A whole-log upload, first step: a token for the rows to come, one row
-- (token). p_creator is the log's creator, stored as CREADO; p_names the
-- log names its rows carry, as a JSON array of texts (rows of any other
-- name will not be stored). Expired
-- uploads are cleared here, and a user keeps at most
-- qd_setting('uploads_open') open: the oldest goes.
CREATE OR REPLACE PROCEDURE qd_upload_open(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_creator VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_names LONGTEXT CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    DECLARE v_token CHAR(64) CHARACTER SET ascii COLLATE ascii_bin;
    DECLARE v_owner VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
    DECLARE v_old CHAR(64) CHARACTER SET ascii COLLATE ascii_bin DEFAULT NULL;
    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    CALL qd_require(p_creator, 'el creador del LOG');
    CALL qd_require(p_names, 'los nombres de LOG');
    IF NOT COALESCE(JSON_VALID(p_names) AND JSON_TYPE(p_names) = 'ARRAY' AND JSON_LENGTH(p_names) BETWEEN 1 AND 10000,
                    FALSE)
       OR EXISTS (SELECT 1 FROM JSON_TABLE(p_names, '$[*]' COLUMNS (n TEXT CHARACTER SET utf8mb4 PATH '$')) j
                   WHERE n IS NULL OR CHAR_LENGTH(n) > 255) THEN
        SIGNAL SQLSTATE '22032' SET MYSQL_ERRNO = 4038,
            MESSAGE_TEXT = 'Quirvo+Dex: los nombres de LOG no son una lista válida.';
    END IF;
    SET v_owner = qd_norm(p_login);
    -- What expired or was given up, a share at a time: the rows of one
    -- such upload, and the uploads left with none.
    UPDATE qd_upload SET state = 'dropped' WHERE expires < NOW(6) AND state = 'open' LIMIT 100;
    SELECT token INTO v_old FROM qd_upload WHERE state <> 'open' AND NOT cleared ORDER BY expires LIMIT 1;
    IF v_old IS NOT NULL THEN
        DELETE FROM qd_upload_batch WHERE token = v_old;
        DELETE FROM qd_upload_name WHERE token = v_old;
        UPDATE qd_upload SET cleared = TRUE WHERE token = v_old;
    END IF;
    DELETE FROM qd_upload WHERE cleared AND expires < NOW(6) LIMIT 100;
    WHILE (SELECT COUNT(*) FROM qd_upload WHERE owner = v_owner AND state = 'open') >= qd_setting('uploads_open') DO
        UPDATE qd_upload SET state = 'dropped' WHERE owner = v_owner AND state = 'open' ORDER BY expires LIMIT 1;
    END WHILE;
    SET v_token = LOWER(HEX(RANDOM_BYTES(32)));
    INSERT INTO qd_upload (token, session, owner, creator, expires)
    VALUES (v_token, p_session, v_owner, qd_norm(p_creator), NOW(6) + INTERVAL qd_setting('upload_minutes') MINUTE);
    INSERT IGNORE INTO qd_upload_name (token, name)
    SELECT v_token, n FROM JSON_TABLE(p_names, '$[*]' COLUMNS (n VARCHAR(255) CHARACTER SET utf8mb4 PATH '$')) j;
    SELECT v_token AS token;
END$$

-- A whole-log upload, second step, for each batch of rows: p_rows is a
-- JSON array of rows, each an array of the 13 texts in column order. The
-- batch waits under the token, which only its owner may use; no table of
-- the site is touched. One row (outcome, staged): 'ok' and the rows staged
-- so far, or 'caducado' when the token is not the caller's open one.
CREATE OR REPLACE PROCEDURE qd_upload_rows(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_token VARCHAR(64) CHARACTER SET ascii,
    IN p_rows LONGTEXT CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    DECLARE v_staged INT UNSIGNED DEFAULT NULL;
    DECLARE v_added BIGINT DEFAULT 0;
    DECLARE v_seq INT UNSIGNED DEFAULT 0;
    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    CALL qd_require(p_token, 'la subida');
    CALL qd_require(p_rows, 'las filas');
    IF NOT COALESCE(JSON_VALID(p_rows) AND JSON_TYPE(p_rows) = 'ARRAY', FALSE) THEN
        SIGNAL SQLSTATE '22032' SET MYSQL_ERRNO = 4038,
            MESSAGE_TEXT = 'Quirvo+Dex: las filas no son una lista JSON.';
    END IF;
    SET v_added = JSON_LENGTH(p_rows);
    BEGIN
        DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
        SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
        START TRANSACTION;
        SELECT staged INTO v_staged FROM qd_upload
         WHERE token = p_token AND owner = qd_norm(p_login) AND session = p_session
           AND state = 'open' AND expires >= NOW(6)
         FOR UPDATE;
        IF v_staged IS NULL THEN
            ROLLBACK;
            SELECT 'caducado' AS outcome, 0 AS staged;
        ELSEIF v_staged + v_added > qd_setting('upload_rows') THEN
            ROLLBACK;
            SIGNAL SQLSTATE '22003' SET MYSQL_ERRNO = 1690,
                MESSAGE_TEXT = 'Quirvo+Dex: el LOG tiene más QSO de los que el servidor acepta.';
        ELSE
            SELECT COALESCE(MAX(seq), 0) + 1 INTO v_seq FROM qd_upload_batch WHERE token = p_token;
            INSERT INTO qd_upload_batch (token, seq, batch) VALUES (p_token, v_seq, p_rows);
            UPDATE qd_upload SET staged = v_staged + v_added,
                                 expires = NOW(6) + INTERVAL qd_setting('upload_minutes') MINUTE
             WHERE token = p_token;
            COMMIT;
            SELECT 'ok' AS outcome, v_staged + v_added AS staged;
        END IF;
    END;
END$$

-- A whole-log upload, last step: every right is checked again, and the
-- logs whose names the staged rows carry are replaced on the servers
-- p_targets asks for ('club', 'community' or both, each of which the
-- user's rights must allow), in one transaction. One row (outcome,
-- refused, first refused): 'ok', and how many QSOs the servers' columns
-- could not take (left out) with the first of them as "PRG: column";
-- 'ajeno' when a name records another creator (for users who are not
-- administrators); 'permiso' when the rights do not allow a server asked
-- for; 'caducado' when the token is not the caller's open one. Nothing is
-- changed but by 'ok'.
CREATE OR REPLACE PROCEDURE qd_upload_commit(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_token VARCHAR(64) CHARACTER SET ascii,
    IN p_targets VARCHAR(32) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    DECLARE v_norm VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
    DECLARE v_creator VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT NULL;
    DECLARE v_staged BIGINT DEFAULT 0;
    DECLARE v_stored BIGINT DEFAULT 0;
    DECLARE v_admin BOOLEAN;
    DECLARE v_club BOOLEAN;
    DECLARE v_community BOOLEAN;
    DECLARE v_taken BOOLEAN DEFAULT FALSE;
    DECLARE v_done BOOLEAN DEFAULT FALSE;
    DECLARE v_name VARCHAR(1024) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
    DECLARE v_first VARCHAR(1100) CHARACTER SET utf8mb4 DEFAULT '';
    DECLARE m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13 BIGINT;
    DECLARE v_names CURSOR FOR SELECT name FROM qd_upload_name WHERE token = p_token ORDER BY name;
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_done = TRUE;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    CALL qd_require(p_token, 'la subida');
    CALL qd_require(p_targets, 'los servidores');
    SET v_norm = qd_norm(p_login), v_admin = v_group = 8;
    SET v_club = FIND_IN_SET('club', p_targets) > 0, v_community = FIND_IN_SET('community', p_targets) > 0;
    BEGIN
        DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
        SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
        START TRANSACTION;
        SELECT creator, staged INTO v_creator, v_staged FROM qd_upload
         WHERE token = p_token AND owner = v_norm AND session = p_session AND state = 'open' AND expires >= NOW(6)
         FOR UPDATE;
        IF v_creator IS NULL THEN
            ROLLBACK;
            SELECT 'caducado' AS outcome, 0 AS refused, '' AS first_refused;
        ELSEIF NOT qd_targets_allowed(p_targets, qd_targets(TRUE, p_session, v_admin, v_permlog, v_creator = v_norm)) THEN
            ROLLBACK;
            SELECT 'permiso' AS outcome, 0 AS refused, '' AS first_refused;
        ELSE
            -- Each name is locked, in one order for every upload, checked,
            -- and its rows deleted; another call for the name waits for
            -- this one. The lock row goes at once: its lock stays until the
            -- commit.
            SET v_done = FALSE;
            OPEN v_names;
            names: LOOP
                FETCH v_names INTO v_name;
                IF v_done THEN
                    LEAVE names;
                END IF;
                CALL qd_lock_name(v_name);
                IF NOT v_admin AND qd_taken(v_name, v_norm, p_targets) THEN
                    SET v_taken = TRUE;
                    LEAVE names;
                END IF;
                IF v_club THEN
                    DELETE FROM `@CLUB@`.activaciones WHERE ACTIVACION = v_name COLLATE utf8mb4_bin;
                END IF;
                IF v_community THEN
                    DELETE FROM `@COMMUNITY@`.activaciones WHERE ACTIVACION = v_name COLLATE utf8mb4_bin;
                END IF;
                DELETE FROM `@COMMUNITY@`.qd_log_lock WHERE name = v_name COLLATE utf8mb4_bin;
            END LOOP;
            CLOSE v_names;
            IF v_taken THEN
                ROLLBACK;
                SELECT 'ajeno' AS outcome, 0 AS refused, '' AS first_refused;
            ELSE
                -- A QSO with a value wider than a server's column is left
                -- out and told, rather than cut or failing the whole upload.
                CALL qd_target_widths(p_targets, m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13);
                IF v_club THEN
                    INSERT INTO `@CLUB@`.activaciones (ACTIVACION, ACTIVADOR, PRG, QRZ, QRA, FECHA, HORA, QRG, MODO, QSA,
                                                       RECIBI, ENVIE, COMENTARIO, CREADO)
                    SELECT COALESCE(c0, ''), COALESCE(c1, ''), COALESCE(c2, ''), COALESCE(c3, ''), COALESCE(c4, ''),
                           COALESCE(c5, ''), COALESCE(c6, ''), COALESCE(c7, ''), COALESCE(c8, ''), COALESCE(c9, ''),
                           COALESCE(c10, ''), COALESCE(c11, ''), COALESCE(c12, ''), v_creator
                      FROM qd_upload_batch b, JSON_TABLE(b.batch, '$[*]' COLUMNS (
                          c0 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[0]', c1 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[1]',
                          c2 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[2]', c3 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[3]',
                          c4 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[4]', c5 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[5]',
                          c6 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[6]', c7 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[7]',
                          c8 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[8]', c9 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[9]',
                          c10 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[10]', c11 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[11]',
                          c12 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[12]')) j
                     WHERE b.token = p_token AND CHAR_LENGTH(v_creator) <= m13
                       AND COALESCE(c0, '') COLLATE utf8mb4_bin IN (SELECT name FROM qd_upload_name WHERE token = p_token)
                       AND CHAR_LENGTH(COALESCE(c0, '')) <= m0 AND CHAR_LENGTH(COALESCE(c1, '')) <= m1
                       AND CHAR_LENGTH(COALESCE(c2, '')) <= m2 AND CHAR_LENGTH(COALESCE(c3, '')) <= m3
                       AND CHAR_LENGTH(COALESCE(c4, '')) <= m4 AND CHAR_LENGTH(COALESCE(c5, '')) <= m5
                       AND CHAR_LENGTH(COALESCE(c6, '')) <= m6 AND CHAR_LENGTH(COALESCE(c7, '')) <= m7
                       AND CHAR_LENGTH(COALESCE(c8, '')) <= m8 AND CHAR_LENGTH(COALESCE(c9, '')) <= m9
                       AND CHAR_LENGTH(COALESCE(c10, '')) <= m10 AND CHAR_LENGTH(COALESCE(c11, '')) <= m11
                       AND CHAR_LENGTH(COALESCE(c12, '')) <= m12;
                    SET v_stored = ROW_COUNT();
                END IF;
                IF v_community THEN
                    INSERT INTO `@COMMUNITY@`.activaciones (ACTIVACION, ACTIVADOR, PRG, QRZ, QRA, FECHA, HORA, QRG, MODO,
                                                            QSA, RECIBI, ENVIE, COMENTARIO, CREADO)
                    SELECT COALESCE(c0, ''), COALESCE(c1, ''), COALESCE(c2, ''), COALESCE(c3, ''), COALESCE(c4, ''),
                           COALESCE(c5, ''), COALESCE(c6, ''), COALESCE(c7, ''), COALESCE(c8, ''), COALESCE(c9, ''),
                           COALESCE(c10, ''), COALESCE(c11, ''), COALESCE(c12, ''), v_creator
                      FROM qd_upload_batch b, JSON_TABLE(b.batch, '$[*]' COLUMNS (
                          c0 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[0]', c1 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[1]',
                          c2 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[2]', c3 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[3]',
                          c4 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[4]', c5 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[5]',
                          c6 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[6]', c7 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[7]',
                          c8 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[8]', c9 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[9]',
                          c10 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[10]', c11 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[11]',
                          c12 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[12]')) j
                     WHERE b.token = p_token AND CHAR_LENGTH(v_creator) <= m13
                       AND COALESCE(c0, '') COLLATE utf8mb4_bin IN (SELECT name FROM qd_upload_name WHERE token = p_token)
                       AND CHAR_LENGTH(COALESCE(c0, '')) <= m0 AND CHAR_LENGTH(COALESCE(c1, '')) <= m1
                       AND CHAR_LENGTH(COALESCE(c2, '')) <= m2 AND CHAR_LENGTH(COALESCE(c3, '')) <= m3
                       AND CHAR_LENGTH(COALESCE(c4, '')) <= m4 AND CHAR_LENGTH(COALESCE(c5, '')) <= m5
                       AND CHAR_LENGTH(COALESCE(c6, '')) <= m6 AND CHAR_LENGTH(COALESCE(c7, '')) <= m7
                       AND CHAR_LENGTH(COALESCE(c8, '')) <= m8 AND CHAR_LENGTH(COALESCE(c9, '')) <= m9
                       AND CHAR_LENGTH(COALESCE(c10, '')) <= m10 AND CHAR_LENGTH(COALESCE(c11, '')) <= m11
                       AND CHAR_LENGTH(COALESCE(c12, '')) <= m12;
                    SET v_stored = ROW_COUNT();
                END IF;
                IF v_stored < v_staged THEN
                    -- The first QSO left out, and its first field too long.
                    SELECT CONCAT(LEFT(COALESCE(c2, ''), 1024), ': ',
                                  CASE WHEN CHAR_LENGTH(v_creator) > m13 THEN 'CREADO'
                                       WHEN CHAR_LENGTH(COALESCE(c0, '')) > m0
                                            OR COALESCE(c0, '') COLLATE utf8mb4_bin NOT IN
                                               (SELECT name FROM qd_upload_name WHERE token = p_token) THEN 'ACTIVACION'
                                       WHEN CHAR_LENGTH(COALESCE(c1, '')) > m1 THEN 'ACTIVADOR'
                                       WHEN CHAR_LENGTH(COALESCE(c2, '')) > m2 THEN 'PRG'
                                       WHEN CHAR_LENGTH(COALESCE(c3, '')) > m3 THEN 'QRZ'
                                       WHEN CHAR_LENGTH(COALESCE(c4, '')) > m4 THEN 'QRA'
                                       WHEN CHAR_LENGTH(COALESCE(c5, '')) > m5 THEN 'FECHA'
                                       WHEN CHAR_LENGTH(COALESCE(c6, '')) > m6 THEN 'HORA'
                                       WHEN CHAR_LENGTH(COALESCE(c7, '')) > m7 THEN 'QRG'
                                       WHEN CHAR_LENGTH(COALESCE(c8, '')) > m8 THEN 'MODO'
                                       WHEN CHAR_LENGTH(COALESCE(c9, '')) > m9 THEN 'QSA'
                                       WHEN CHAR_LENGTH(COALESCE(c10, '')) > m10 THEN 'RECIBI'
                                       WHEN CHAR_LENGTH(COALESCE(c11, '')) > m11 THEN 'ENVIE'
                                       ELSE 'COMENTARIO' END)
                      INTO v_first
                      FROM qd_upload_batch b, JSON_TABLE(b.batch, '$[*]' COLUMNS (
                          c0 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[0]', c1 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[1]',
                          c2 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[2]', c3 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[3]',
                          c4 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[4]', c5 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[5]',
                          c6 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[6]', c7 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[7]',
                          c8 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[8]', c9 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[9]',
                          c10 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[10]', c11 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[11]',
                          c12 VARCHAR(1024) CHARACTER SET utf8mb4 PATH '$[12]')) j
                     WHERE b.token = p_token
                       AND (CHAR_LENGTH(v_creator) > m13
                            OR COALESCE(c0, '') COLLATE utf8mb4_bin NOT IN (SELECT name FROM qd_upload_name WHERE token = p_token)
                            OR CHAR_LENGTH(COALESCE(c0, '')) > m0 OR CHAR_LENGTH(COALESCE(c1, '')) > m1
                            OR CHAR_LENGTH(COALESCE(c2, '')) > m2 OR CHAR_LENGTH(COALESCE(c3, '')) > m3
                            OR CHAR_LENGTH(COALESCE(c4, '')) > m4 OR CHAR_LENGTH(COALESCE(c5, '')) > m5
                            OR CHAR_LENGTH(COALESCE(c6, '')) > m6 OR CHAR_LENGTH(COALESCE(c7, '')) > m7
                            OR CHAR_LENGTH(COALESCE(c8, '')) > m8 OR CHAR_LENGTH(COALESCE(c9, '')) > m9
                            OR CHAR_LENGTH(COALESCE(c10, '')) > m10 OR CHAR_LENGTH(COALESCE(c11, '')) > m11
                            OR CHAR_LENGTH(COALESCE(c12, '')) > m12)
                     LIMIT 1;
                END IF;
                UPDATE qd_upload SET state = 'done' WHERE token = p_token;
                COMMIT;
                -- The staged batches are not needed any more; a failure here
                -- leaves them to the clearing of expired uploads.
                DELETE FROM qd_upload_batch WHERE token = p_token;
                DELETE FROM qd_upload_name WHERE token = p_token;
                UPDATE qd_upload SET cleared = TRUE WHERE token = p_token;
                SELECT 'ok' AS outcome, v_staged - v_stored AS refused, v_first AS first_refused;
            END IF;
        END IF;
    END;
END$$

-- How an upload ended, for a program whose link broke during the last
-- step: 'hecho' (committed) or 'no'. Waits for a last step still running
-- on the server; an upload found not committed can no longer commit.
CREATE OR REPLACE PROCEDURE qd_upload_outcome(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_token VARCHAR(64) CHARACTER SET ascii)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    DECLARE v_state VARCHAR(16) DEFAULT NULL;
    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    CALL qd_require(p_token, 'la subida');
    BEGIN
        DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
        START TRANSACTION;
        SELECT state INTO v_state FROM qd_upload WHERE token = p_token AND owner = qd_norm(p_login) FOR UPDATE;
        IF v_state = 'open' THEN
            UPDATE qd_upload SET state = 'dropped' WHERE token = p_token;
        END IF;
        COMMIT;
        SELECT IF(v_state <=> 'done', 'hecho', 'no') AS outcome;
    END;
END$$

-- One new QSO of the log of p_creator, written in one transaction to the
-- servers p_targets asks for ('club', 'community' or both, each of which
-- the user's rights must allow). One row (outcome, servers, field): 'ok'
-- and the servers that hold the QSO now; 'ajeno' (the log name records
-- another creator there); 'largo' and the column too narrow for a value;
-- 'permiso' when the rights do not allow a server asked for. With p_again
-- (a send tried again) a server that holds the QSO already (same log name,
-- PRG, QRZ, date and time) is not given it twice. Nothing is written but
-- by 'ok'.
CREATE OR REPLACE PROCEDURE qd_send_qso(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_creator VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_targets VARCHAR(32) CHARACTER SET utf8mb4, IN p_again BOOLEAN,
    IN p_activacion TEXT CHARACTER SET utf8mb4, IN p_activador TEXT CHARACTER SET utf8mb4,
    IN p_prg TEXT CHARACTER SET utf8mb4, IN p_qrz TEXT CHARACTER SET utf8mb4,
    IN p_qra TEXT CHARACTER SET utf8mb4, IN p_fecha TEXT CHARACTER SET utf8mb4,
    IN p_hora TEXT CHARACTER SET utf8mb4, IN p_qrg TEXT CHARACTER SET utf8mb4,
    IN p_modo TEXT CHARACTER SET utf8mb4, IN p_qsa TEXT CHARACTER SET utf8mb4,
    IN p_recibi TEXT CHARACTER SET utf8mb4, IN p_envie TEXT CHARACTER SET utf8mb4,
    IN p_comentario TEXT CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    DECLARE v_norm VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
    DECLARE v_creator VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
    DECLARE v_admin BOOLEAN;
    DECLARE v_club BOOLEAN;
    DECLARE v_community BOOLEAN;
    DECLARE v_field VARCHAR(16) DEFAULT NULL;
    DECLARE m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13 BIGINT;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    CALL qd_require(p_creator, 'el creador del LOG');
    CALL qd_require(p_activacion, 'el nombre del LOG');
    CALL qd_require(p_targets, 'los servidores');
    SET v_norm = qd_norm(p_login), v_creator = qd_norm(p_creator), v_admin = v_group = 8;
    SET v_field = CASE WHEN p_activador IS NULL THEN 'ACTIVADOR' WHEN p_prg IS NULL THEN 'PRG'
                       WHEN p_qrz IS NULL THEN 'QRZ' WHEN p_qra IS NULL THEN 'QRA' WHEN p_fecha IS NULL THEN 'FECHA'
                       WHEN p_hora IS NULL THEN 'HORA' WHEN p_qrg IS NULL THEN 'QRG' WHEN p_modo IS NULL THEN 'MODO'
                       WHEN p_qsa IS NULL THEN 'QSA' WHEN p_recibi IS NULL THEN 'RECIBI' WHEN p_envie IS NULL THEN 'ENVIE'
                       WHEN p_comentario IS NULL THEN 'COMENTARIO' END;
    IF v_field IS NOT NULL THEN
        CALL qd_require(NULL, v_field);
    END IF;
    IF NOT qd_targets_allowed(p_targets, qd_targets(FALSE, p_session, v_admin, v_permlog, v_creator = v_norm)) THEN
        SELECT 'permiso' AS outcome, '' AS servers, '' AS field;
    ELSE
        CALL qd_target_widths(p_targets, m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13);
        SET v_field = CASE WHEN CHAR_LENGTH(p_activacion) > m0 THEN 'ACTIVACION' WHEN CHAR_LENGTH(p_activador) > m1 THEN 'ACTIVADOR'
                           WHEN CHAR_LENGTH(p_prg) > m2 THEN 'PRG' WHEN CHAR_LENGTH(p_qrz) > m3 THEN 'QRZ'
                           WHEN CHAR_LENGTH(p_qra) > m4 THEN 'QRA' WHEN CHAR_LENGTH(p_fecha) > m5 THEN 'FECHA'
                           WHEN CHAR_LENGTH(p_hora) > m6 THEN 'HORA' WHEN CHAR_LENGTH(p_qrg) > m7 THEN 'QRG'
                           WHEN CHAR_LENGTH(p_modo) > m8 THEN 'MODO' WHEN CHAR_LENGTH(p_qsa) > m9 THEN 'QSA'
                           WHEN CHAR_LENGTH(p_recibi) > m10 THEN 'RECIBI' WHEN CHAR_LENGTH(p_envie) > m11 THEN 'ENVIE'
                           WHEN CHAR_LENGTH(p_comentario) > m12 THEN 'COMENTARIO'
                           WHEN CHAR_LENGTH(v_creator) > m13 THEN 'CREADO' END;
        IF v_field IS NOT NULL THEN
            SELECT 'largo' AS outcome, '' AS servers, v_field AS field;
        ELSE
            BEGIN
                DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
                SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
                START TRANSACTION;
                CALL qd_lock_name(p_activacion);
                -- Any user's QSO joins only a log that records no other
                -- creator than the one it names.
                IF qd_taken(p_activacion, v_creator, p_targets) THEN
                    ROLLBACK;
                    SELECT 'ajeno' AS outcome, '' AS servers, '' AS field;
                ELSE
                    SET v_club = FIND_IN_SET('club', p_targets) > 0, v_community = FIND_IN_SET('community', p_targets) > 0;
                    IF v_club AND NOT (COALESCE(p_again, FALSE) AND EXISTS (
                            SELECT 1 FROM `@CLUB@`.activaciones WHERE ACTIVACION = p_activacion COLLATE utf8mb4_bin
                               AND PRG = p_prg COLLATE utf8mb4_bin AND QRZ = p_qrz COLLATE utf8mb4_bin
                               AND FECHA = p_fecha COLLATE utf8mb4_bin AND HORA = p_hora COLLATE utf8mb4_bin)) THEN
                        INSERT INTO `@CLUB@`.activaciones (ACTIVACION, ACTIVADOR, PRG, QRZ, QRA, FECHA, HORA, QRG, MODO, QSA,
                                                           RECIBI, ENVIE, COMENTARIO, CREADO)
                        VALUES (p_activacion, p_activador, p_prg, p_qrz, p_qra, p_fecha, p_hora, p_qrg, p_modo, p_qsa,
                                p_recibi, p_envie, p_comentario, v_creator);
                    END IF;
                    IF v_community AND NOT (COALESCE(p_again, FALSE) AND EXISTS (
                            SELECT 1 FROM `@COMMUNITY@`.activaciones WHERE ACTIVACION = p_activacion COLLATE utf8mb4_bin
                               AND PRG = p_prg COLLATE utf8mb4_bin AND QRZ = p_qrz COLLATE utf8mb4_bin
                               AND FECHA = p_fecha COLLATE utf8mb4_bin AND HORA = p_hora COLLATE utf8mb4_bin)) THEN
                        INSERT INTO `@COMMUNITY@`.activaciones (ACTIVACION, ACTIVADOR, PRG, QRZ, QRA, FECHA, HORA, QRG, MODO,
                                                                QSA, RECIBI, ENVIE, COMENTARIO, CREADO)
                        VALUES (p_activacion, p_activador, p_prg, p_qrz, p_qra, p_fecha, p_hora, p_qrg, p_modo, p_qsa,
                                p_recibi, p_envie, p_comentario, v_creator);
                    END IF;
                    DELETE FROM `@COMMUNITY@`.qd_log_lock WHERE name = p_activacion COLLATE utf8mb4_bin;
                    COMMIT;
                    SELECT 'ok' AS outcome, p_targets AS servers, '' AS field;
                END IF;
            END;
        END IF;
    END IF;
END$$

-- "Borrar Tabla": the log is deleted on both servers in one transaction.
-- An administrator deletes any log; another user only a log of which the
-- community server holds a row that records him as its creator and of
-- which no row on either server records anyone else. The outcome: 'ok' or
-- 'ajeno' (nothing deleted).
CREATE OR REPLACE PROCEDURE qd_delete_log(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_name VARCHAR(255) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    DECLARE v_norm VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    CALL qd_require(p_name, 'el nombre del LOG');
    SET v_norm = qd_norm(p_login);
    BEGIN
        DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
        SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
        START TRANSACTION;
        CALL qd_lock_name(p_name);
        IF v_group <> 8 AND (qd_taken(p_name, v_norm, 'club,community') OR NOT EXISTS (
                SELECT 1 FROM `@COMMUNITY@`.activaciones WHERE ACTIVACION = p_name COLLATE utf8mb4_bin
                   AND UPPER(REPLACE(REPLACE(REPLACE(COALESCE(CREADO, ''), '.', ''), '/', ''), '-', '')) COLLATE utf8mb4_bin
                       = v_norm)) THEN
            ROLLBACK;
            SELECT 'ajeno' AS outcome;
        ELSE
            DELETE FROM `@CLUB@`.activaciones WHERE ACTIVACION = p_name COLLATE utf8mb4_bin;
            DELETE FROM `@COMMUNITY@`.activaciones WHERE ACTIVACION = p_name COLLATE utf8mb4_bin;
            DELETE FROM `@COMMUNITY@`.qd_log_lock WHERE name = p_name COLLATE utf8mb4_bin;
            COMMIT;
            SELECT 'ok' AS outcome;
        END IF;
    END;
END$$

-- Refuses, as an error, a session of the other server: imports and user
-- administration act on the server the user logged in to.
CREATE OR REPLACE PROCEDURE qd_this_server(IN p_session VARCHAR(8) CHARACTER SET utf8mb4)
    NO SQL SQL SECURITY DEFINER
BEGIN
    IF NOT (p_session <=> IF('@HERE@' = 'club', '0', '1')) THEN
        SIGNAL SQLSTATE '42000' SET MYSQL_ERRNO = 1142,
            MESSAGE_TEXT = 'Quirvo+Dex: la sesión es de otro servidor.';
    END IF;
END$$

-- The logs the acting user may import from this server, the server he is
-- logged in to: every log for an administrator, else those with a row
-- whose creator is his call sign. One column, the names.
CREATE OR REPLACE PROCEDURE qd_import_list(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    CALL qd_this_server(p_session);
    IF v_group = 8 THEN
        SELECT DISTINCT activacion FROM activaciones;
    ELSE
        SELECT DISTINCT activacion FROM activaciones
         WHERE UPPER(REPLACE(REPLACE(REPLACE(CREADO, '.', ''), '/', ''), '-', '')) COLLATE utf8mb4_bin = qd_norm(p_login);
    END IF;
END$$

-- Every row of one log the acting user may import, all 14 columns, in the
-- server's order; an error when he may not.
CREATE OR REPLACE PROCEDURE qd_import_rows(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_name VARCHAR(255) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    CALL qd_this_server(p_session);
    CALL qd_require(p_name, 'el nombre del LOG');
    IF v_group <> 8 AND NOT EXISTS (
            SELECT 1 FROM activaciones WHERE ACTIVACION = p_name COLLATE utf8mb4_bin
               AND UPPER(REPLACE(REPLACE(REPLACE(CREADO, '.', ''), '/', ''), '-', '')) COLLATE utf8mb4_bin
                   = qd_norm(p_login)) THEN
        SIGNAL SQLSTATE '42000' SET MYSQL_ERRNO = 1142,
            MESSAGE_TEXT = 'Quirvo+Dex: no tiene permiso para importar este LOG.';
    END IF;
    SELECT ACTIVACION, ACTIVADOR, PRG, QRZ, QRA, FECHA, HORA, QRG, MODO, QSA, RECIBI, ENVIE, COMENTARIO, CREADO
      FROM activaciones WHERE ACTIVACION = p_name COLLATE utf8mb4_bin;
END$$

-- An announcement of a logged-in user. Its log name may not be another
-- user's log (for users who are not administrators), and each user
-- announces at most once in qd_setting('announce_seconds'). The board is
-- read newest first by its id; nothing reorders the table.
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
    DECLARE v_norm VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    CALL qd_require(p_de, 'el nombre del LOG');
    SET v_norm = qd_norm(p_login);
    IF v_group <> 8 AND qd_taken(p_de, v_norm, 'club,community') THEN
        SIGNAL SQLSTATE '42000' SET MYSQL_ERRNO = 1142,
            MESSAGE_TEXT = 'Quirvo+Dex: ese LOG es de otro usuario.';
    END IF;
    BEGIN
        DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
        START TRANSACTION;
        IF COALESCE((SELECT at > NOW(6) - INTERVAL qd_setting('announce_seconds') SECOND
                       FROM qd_announced WHERE login = v_norm FOR UPDATE), FALSE) THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Quirvo+Dex: espere un minuto entre dos anuncios.';
        END IF;
        INSERT INTO qd_announced (login, at) VALUES (v_norm, NOW(6)) ON DUPLICATE KEY UPDATE at = NOW(6);
        INSERT INTO cluster (DE, FECHA, QRG, MODO, COMENTARIO, Imagen)
        VALUES (p_de, COALESCE(p_fecha, ''), COALESCE(p_qrg, ''), COALESCE(p_modo, ''), COALESCE(p_comentario, ''),
                COALESCE(p_imagen, ''));
        COMMIT;
    END;
END$$

-- User administration: only an administrator of this server, logged in to
-- it, passes.
CREATE OR REPLACE PROCEDURE qd_administrator(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_group INT;
    DECLARE v_permlog VARCHAR(64) CHARACTER SET utf8mb4;
    CALL qd_known(p_session, p_login, p_digest, v_group, v_permlog);
    CALL qd_this_server(p_session);
    IF NOT (v_group <=> 8) THEN
        SIGNAL SQLSTATE '42000' SET MYSQL_ERRNO = 1142,
            MESSAGE_TEXT = 'Quirvo+Dex: solo un administrador de este servidor puede hacerlo.';
    END IF;
END$$

-- Every account of this server: user name and id, in the order of the ids.
CREATE OR REPLACE PROCEDURE qd_user_list(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    CALL qd_administrator(p_session, p_login, p_digest);
    IF '@HERE@' = 'club' THEN
        SELECT username, id FROM jos_users ORDER BY id;
    ELSE
        SELECT username, id FROM quirvo_users ORDER BY id;
    END IF;
END$$

-- The state of one account: one row (permlog, block), none without it.
CREATE OR REPLACE PROCEDURE qd_user_state(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_username VARCHAR(255) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    CALL qd_administrator(p_session, p_login, p_digest);
    CALL qd_require(p_username, 'el usuario');
    IF '@HERE@' = 'club' THEN
        SELECT permlog, block FROM jos_users WHERE username = p_username COLLATE utf8mb4_unicode_ci ORDER BY id LIMIT 1;
    ELSE
        SELECT permlog, block FROM quirvo_users WHERE username = p_username COLLATE utf8mb4_unicode_ci ORDER BY id LIMIT 1;
    END IF;
END$$

-- Sets an account ACTIVADO, BLOQUEADO or AISLADO, in one transaction.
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
    CALL qd_require(p_username, 'el usuario');
    CASE COALESCE(p_state, '') COLLATE utf8mb4_bin
        WHEN 'ACTIVADO' THEN SET v_permlog = IF('@HERE@' = 'club', '0', '4'), v_block = 0;
        WHEN 'BLOQUEADO' THEN SET v_permlog = '2', v_block = 0;
        WHEN 'AISLADO' THEN SET v_block = 1;
        ELSE SIGNAL SQLSTATE '22023' SET MESSAGE_TEXT = 'Quirvo+Dex: estado desconocido.';
    END CASE;
    BEGIN
        DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
        START TRANSACTION;
        IF '@HERE@' = 'club' THEN
            UPDATE jos_users SET permlog = COALESCE(v_permlog, permlog), block = v_block
             WHERE username = p_username COLLATE utf8mb4_unicode_ci;
        ELSE
            UPDATE quirvo_users SET permlog = COALESCE(v_permlog, permlog), block = v_block
             WHERE username = p_username COLLATE utf8mb4_unicode_ci;
        END IF;
        COMMIT;
    END;
END$$

-- Deletes an account by its id, with its rows in the group map: an id
-- given again later starts with no group.
CREATE OR REPLACE PROCEDURE qd_delete_user(
    IN p_session VARCHAR(8) CHARACTER SET utf8mb4,
    IN p_login VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_digest VARCHAR(255) CHARACTER SET utf8mb4,
    IN p_id VARCHAR(32) CHARACTER SET utf8mb4)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    CALL qd_administrator(p_session, p_login, p_digest);
    CALL qd_require(p_id, 'el usuario');
    BEGIN
        DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
        START TRANSACTION;
        IF '@HERE@' = 'club' THEN
            DELETE FROM jos_user_usergroup_map WHERE user_id = p_id;
            DELETE FROM jos_users WHERE id = p_id;
        ELSE
            DELETE FROM quirvo_user_usergroup_map WHERE user_id = p_id;
            DELETE FROM quirvo_users WHERE id = p_id;
        END IF;
        COMMIT;
    END;
END$$

DELIMITER ;
