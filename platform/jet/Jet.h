#pragma once

// The database engine layer: what Jet, ADO and DAO provide on Windows, over SQLCipher.
//
// A job database is one encrypted file. Everything a user of the layer needs:
//
//   using namespace qv::jet;
//   Connection c = Connection::open(connectionText);          // or openFile(path, password)
//   c.execute("delete * from Table_Files where 序号=3");     // Jet SQL, one statement
//   QVariant v = c.value("select bb from backup_rjbb");       // first field of the first row
//   Cursor rows = c.query("select * from Table_Files order by 序号");
//   while (rows.next()) { rows.fieldName(0); rows.value(0); rows.text(0); }
//   c.tableExists("backup_rjbb"); c.tables(); c.columns("Table_System");
//   c.allowsZeroLength("Table_System", "密码");
//   c.setAllowZeroLength("Table_System", "密码", true);       // the layout 2.2 change
//   c.close();                                                // or let it go out of scope
//
//   Database::changePassword(path, oldPassword, newPassword);  // needs the file alone
//   Database::compact(path, folder + "/tempData.mdb", password);
//   Database::createFromSchemaFile(path, password, schemaFile);
//
// Every failure throws JetError: kind() for the program, description() for the user.
// Connections are cheap after the first open of a file (see KeyCache); open one per operation
// and close it before returning, so that an exclusive open (password change, compaction) finds
// the file alone. A live Cursor holds a read lock: let it go before another connection writes,
// or that write meets the busy timeout.

#include "platform/jet/Connection.h"
#include "platform/jet/ConnectionText.h"
#include "platform/jet/Cursor.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetSql.h"
