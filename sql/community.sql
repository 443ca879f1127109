-- SPDX-License-Identifier: GPL-3.0-or-later
-- Community server: the tables Quirvo+Dex reads and writes on its own web
-- site's database. Load into an empty database; the program's account is
-- granted access by program-grants.sql.

-- One row per QSO; a log is the set of rows with one ACTIVACION. Text is
-- compared byte for byte, so a log whose name differs only in letter case
-- is another log and is never deleted with this one.
CREATE TABLE activaciones (
  ACTIVACION VARCHAR(255) NOT NULL DEFAULT '',
  ACTIVADOR  VARCHAR(255) NOT NULL DEFAULT '',
  PRG        VARCHAR(255) NOT NULL DEFAULT '',
  QRZ        VARCHAR(255) NOT NULL DEFAULT '',
  QRA        VARCHAR(255) NOT NULL DEFAULT '',
  FECHA      VARCHAR(255) NOT NULL DEFAULT '',
  HORA       VARCHAR(255) NOT NULL DEFAULT '',
  QRG        VARCHAR(255) NOT NULL DEFAULT '',
  MODO       VARCHAR(255) NOT NULL DEFAULT '',
  QSA        VARCHAR(255) NOT NULL DEFAULT '',
  RECIBI     VARCHAR(255) NOT NULL DEFAULT '',
  ENVIE      VARCHAR(255) NOT NULL DEFAULT '',
  COMENTARIO VARCHAR(1024) NOT NULL DEFAULT '',
  CREADO     VARCHAR(255) NULL DEFAULT NULL,
  KEY activacion (ACTIVACION)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;

-- Accounts of the community web site, laid out as the club's.
CREATE TABLE quirvo_users (
  id          INT NOT NULL AUTO_INCREMENT,
  username    VARCHAR(150) NOT NULL DEFAULT '',
  block       TINYINT NOT NULL DEFAULT 0,
  permlog     VARCHAR(10) NOT NULL DEFAULT '2',
  logpassword VARCHAR(64) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY username (username)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE quirvo_user_usergroup_map (
  user_id  INT NOT NULL DEFAULT 0,
  group_id INT NOT NULL DEFAULT 0,
  PRIMARY KEY (user_id, group_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Activation announcements. MyISAM keeps rows in the order that
-- "ALTER TABLE cluster ORDER BY id DESC" gives them, so a plain SELECT
-- returns the newest first.
CREATE TABLE cluster (
  id         INT NOT NULL AUTO_INCREMENT,
  DE         VARCHAR(255) NOT NULL DEFAULT '',
  FECHA      VARCHAR(64) NOT NULL DEFAULT '',
  QRG        VARCHAR(16) NOT NULL DEFAULT '',
  MODO       VARCHAR(32) NOT NULL DEFAULT '',
  COMENTARIO VARCHAR(255) NOT NULL DEFAULT '',
  Imagen     VARCHAR(64) NOT NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
