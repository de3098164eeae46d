/*
 * Switches on both settings for double-quoted strings and reads each back, so a value that did not
 * take also gives false.
 */
#include "data/engines/sqlite/QELSQLite.h"

#include <sqlite3.h>

bool QELSQLite::ActiverChainesGuillemets(sqlite3* Base)
{
    int dml = 0, ddl = 0;
    return sqlite3_db_config(Base, SQLITE_DBCONFIG_DQS_DML, 1, &dml) == SQLITE_OK
        && sqlite3_db_config(Base, SQLITE_DBCONFIG_DQS_DDL, 1, &ddl) == SQLITE_OK && dml == 1 && ddl == 1;
}
