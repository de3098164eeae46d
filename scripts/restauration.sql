-- The restore's temporary account, made and dropped by two procedures of the
-- administration base qel_admin. They run as 'qeladmin'@'localhost', a
-- locked account no one logs in with, which alone may create accounts; the
-- program's system account only executes them. An account is made for one
-- payroll or DSN base that exists, with the rights a load needs there and
-- none elsewhere, under a name that can be nothing but a restore's.
--
-- Run as an administrator by scripts/mariadb (each start) and scripts/run;
-- running it again brings an installation to this version.

CREATE DATABASE IF NOT EXISTS qel_admin;
CREATE USER IF NOT EXISTS 'qeladmin'@'localhost' ACCOUNT LOCK;
ALTER USER 'qeladmin'@'localhost' ACCOUNT LOCK;
GRANT CREATE USER ON *.* TO 'qeladmin'@'localhost';
GRANT EXECUTE ON `qel\_admin`.* TO 'qeladmin'@'localhost';
-- A prefix of the bases (a setting) may come before "paie_" or "dsn_".
GRANT ALL PRIVILEGES ON `%paie\_%`.* TO 'qeladmin'@'localhost' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON `%dsn\_%`.* TO 'qeladmin'@'localhost' WITH GRANT OPTION;

DELIMITER ;;

CREATE OR REPLACE DEFINER = 'qeladmin'@'localhost' PROCEDURE qel_admin.creer_compte_restauration(
    IN p_base VARCHAR(64), IN p_utilisateur VARCHAR(32), IN p_hote VARCHAR(255), IN p_mdp VARCHAR(128))
    SQL SECURITY DEFINER
BEGIN
    IF p_base IS NULL OR p_base NOT REGEXP BINARY '^[A-Za-z0-9_]{0,32}(paie|dsn)_[A-Za-z0-9]{1,40}$'
        OR p_utilisateur IS NULL OR p_utilisateur NOT REGEXP BINARY '^qel_rest_[0-9a-f]{12}$'
        OR p_hote IS NULL OR p_hote NOT REGEXP BINARY '^[A-Za-z0-9.:-]{1,255}$'
        OR p_mdp IS NULL OR CHAR_LENGTH(p_mdp) < 16 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Compte de restauration refusé : base, nom ou hôte incorrect.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = p_base) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Compte de restauration refusé : la base n''existe pas.';
    END IF;
    SET @qel_admin_sql = CONCAT('CREATE USER ', QUOTE(p_utilisateur), '@', QUOTE(p_hote), ' IDENTIFIED BY ',
                                QUOTE(p_mdp));
    PREPARE instruction FROM @qel_admin_sql;
    SET @qel_admin_sql = NULL;
    EXECUTE instruction;
    DEALLOCATE PREPARE instruction;
    SET @qel_admin_sql = CONCAT('GRANT ALL PRIVILEGES ON `', REPLACE(p_base, '_', '\\_'), '`.* TO ',
                                QUOTE(p_utilisateur), '@', QUOTE(p_hote));
    PREPARE instruction FROM @qel_admin_sql;
    SET @qel_admin_sql = NULL;
    EXECUTE instruction;
    DEALLOCATE PREPARE instruction;
END;;

CREATE OR REPLACE DEFINER = 'qeladmin'@'localhost' PROCEDURE qel_admin.supprimer_compte_restauration(
    IN p_utilisateur VARCHAR(32), IN p_hote VARCHAR(255))
    SQL SECURITY DEFINER
BEGIN
    IF p_utilisateur IS NULL OR p_utilisateur NOT REGEXP BINARY '^qel_rest_[0-9a-f]{12}$' OR p_hote IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Compte de restauration refusé : nom incorrect.';
    END IF;
    SET @qel_admin_sql = CONCAT('DROP USER IF EXISTS ', QUOTE(p_utilisateur), '@', QUOTE(p_hote));
    PREPARE instruction FROM @qel_admin_sql;
    SET @qel_admin_sql = NULL;
    EXECUTE instruction;
    DEALLOCATE PREPARE instruction;
END;;

DELIMITER ;
