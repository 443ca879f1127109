-- SPDX-License-Identifier: GPL-3.0-or-later
-- What the program's shared account may do, and nothing more. Every copy of
-- the program carries this account's name and password in its settings, so
-- anyone who has the program can use the account directly. It therefore
-- touches no table by itself: it calls the routines of
-- program-routines.sql, which check who acts and what he may do, and it
-- reads the announcements, which every visitor of the web site sees. It
-- reads no password digest, writes, changes and deletes nothing directly,
-- and holds no ALTER. It must reach the server over TLS.
-- @CLUB@, @COMMUNITY@ and @ACCOUNT@ are replaced by the loader; load after
-- the tables and the routines. Loading again gives the same rights.

CREATE USER IF NOT EXISTS @ACCOUNT@;
ALTER USER @ACCOUNT@ REQUIRE SSL;
-- Whatever an older installation granted goes first.
REVOKE ALL PRIVILEGES, GRANT OPTION FROM @ACCOUNT@;

GRANT EXECUTE ON PROCEDURE `@CLUB@`.qd_login TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@CLUB@`.qd_rights TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@CLUB@`.qd_log_creator TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@CLUB@`.qd_upload_open TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@CLUB@`.qd_upload_rows TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@CLUB@`.qd_upload_commit TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@CLUB@`.qd_upload_outcome TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@CLUB@`.qd_send_qso TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@CLUB@`.qd_delete_log TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@CLUB@`.qd_import_list TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@CLUB@`.qd_import_rows TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@CLUB@`.qd_user_list TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@CLUB@`.qd_user_state TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@CLUB@`.qd_set_user_state TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@CLUB@`.qd_delete_user TO @ACCOUNT@;

GRANT EXECUTE ON PROCEDURE `@COMMUNITY@`.qd_login TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@COMMUNITY@`.qd_rights TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@COMMUNITY@`.qd_log_creator TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@COMMUNITY@`.qd_upload_open TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@COMMUNITY@`.qd_upload_rows TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@COMMUNITY@`.qd_upload_commit TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@COMMUNITY@`.qd_upload_outcome TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@COMMUNITY@`.qd_send_qso TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@COMMUNITY@`.qd_delete_log TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@COMMUNITY@`.qd_import_list TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@COMMUNITY@`.qd_import_rows TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@COMMUNITY@`.qd_announce TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@COMMUNITY@`.qd_user_list TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@COMMUNITY@`.qd_user_state TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@COMMUNITY@`.qd_set_user_state TO @ACCOUNT@;
GRANT EXECUTE ON PROCEDURE `@COMMUNITY@`.qd_delete_user TO @ACCOUNT@;
GRANT SELECT ON `@COMMUNITY@`.cluster TO @ACCOUNT@;
