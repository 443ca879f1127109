-- SPDX-License-Identifier: GPL-3.0-or-later
-- What the program's shared account may do, and nothing more. Every copy of
-- the program carries this account's name and password in its settings, so
-- anyone who has the program can use the account directly: it gets only the
-- statements the program runs, on these tables alone. No DROP, no CREATE of
-- other tables, no ALTER but the reordering of cluster, no other database.
-- @CLUB@, @COMMUNITY@ and @ACCOUNT@ are replaced by the loader.

-- Club: QSOs are read, inserted and deleted; accounts are read, their
-- permlog and block changed and an account deleted by the administrators'
-- window.
GRANT SELECT, INSERT, DELETE ON `@CLUB@`.activaciones TO @ACCOUNT@;
GRANT SELECT, DELETE ON `@CLUB@`.jos_users TO @ACCOUNT@;
GRANT UPDATE (permlog, block) ON `@CLUB@`.jos_users TO @ACCOUNT@;
GRANT SELECT ON `@CLUB@`.jos_user_usergroup_map TO @ACCOUNT@;

-- Community: the same, and the announcements.
GRANT SELECT, INSERT, DELETE ON `@COMMUNITY@`.activaciones TO @ACCOUNT@;
GRANT SELECT, DELETE ON `@COMMUNITY@`.quirvo_users TO @ACCOUNT@;
GRANT UPDATE (permlog, block) ON `@COMMUNITY@`.quirvo_users TO @ACCOUNT@;
GRANT SELECT ON `@COMMUNITY@`.quirvo_user_usergroup_map TO @ACCOUNT@;
GRANT SELECT, INSERT, ALTER ON `@COMMUNITY@`.cluster TO @ACCOUNT@;
