-- The job database as it ships: layout 2.1, without the version table (the first start of the
-- program upgrades it). Engine SQL, run in one transaction by qv::jet::Database::create.

-- The backup jobs. 序号 is assigned by the database and never reused.
CREATE TABLE [Table_Files] (
    [序号] INTEGER PRIMARY KEY AUTOINCREMENT,
    [文件名] TEXT,
    [路径] TEXT,
    [备份文件名] TEXT,
    [备份路径] TEXT,
    [备份时间] INTEGER,
    [覆盖方式] YESNO NOT NULL DEFAULT 0
);

-- The scheduler asks for the largest interval after every change of the list.
CREATE INDEX [Table_Files_备份时间] ON [Table_Files] ([备份时间]);

-- Like a Jet whole-number and yes/no column: an interval given with a fraction is stored
-- rounded (halves to the even neighbour), and any non-zero yes/no value is stored as yes.
CREATE TRIGGER [Table_Files_whole_minutes_insert] AFTER INSERT ON [Table_Files]
WHEN typeof(NEW.[备份时间]) = 'real' OR NEW.[覆盖方式] NOT IN (0, 1)
BEGIN
    UPDATE [Table_Files] SET
        [备份时间] = CASE WHEN typeof([备份时间]) <> 'real' THEN [备份时间] ELSE
            (CASE WHEN [备份时间] < 0 THEN -1 ELSE 1 END) *
            (CASE WHEN abs([备份时间]) - CAST(abs([备份时间]) AS INTEGER) > 0.5
                      THEN CAST(abs([备份时间]) AS INTEGER) + 1
                  WHEN abs([备份时间]) - CAST(abs([备份时间]) AS INTEGER) < 0.5
                      THEN CAST(abs([备份时间]) AS INTEGER)
                  ELSE CAST(abs([备份时间]) AS INTEGER) + CAST(abs([备份时间]) AS INTEGER) % 2
             END) END,
        [覆盖方式] = ([覆盖方式] <> 0)
    WHERE [序号] = NEW.[序号];
END;

CREATE TRIGGER [Table_Files_whole_minutes_update] AFTER UPDATE ON [Table_Files]
WHEN typeof(NEW.[备份时间]) = 'real' OR NEW.[覆盖方式] NOT IN (0, 1)
BEGIN
    UPDATE [Table_Files] SET
        [备份时间] = CASE WHEN typeof([备份时间]) <> 'real' THEN [备份时间] ELSE
            (CASE WHEN [备份时间] < 0 THEN -1 ELSE 1 END) *
            (CASE WHEN abs([备份时间]) - CAST(abs([备份时间]) AS INTEGER) > 0.5
                      THEN CAST(abs([备份时间]) AS INTEGER) + 1
                  WHEN abs([备份时间]) - CAST(abs([备份时间]) AS INTEGER) < 0.5
                      THEN CAST(abs([备份时间]) AS INTEGER)
                  ELSE CAST(abs([备份时间]) AS INTEGER) + CAST(abs([备份时间]) AS INTEGER) % 2
             END) END,
        [覆盖方式] = ([覆盖方式] <> 0)
    WHERE [序号] = NEW.[序号];
END;

-- The login password, in the row whose ID is '555'; empty (NULL) in a new database.
CREATE TABLE [Table_System] (
    [ID] TEXT,
    [密码] TEXT
);
INSERT INTO [Table_System] ([ID], [密码]) VALUES ('555', NULL);

-- Layout 2.1: 密码 does not allow the zero-length text (NULL is allowed). The trigger names are
-- the ones qv::jet::Connection::setAllowZeroLength manages.
CREATE TRIGGER [qv_nonempty_Table_System_密码_insert] BEFORE INSERT ON [Table_System]
WHEN NEW.[密码] = ''
BEGIN
    SELECT RAISE(ABORT, '字段“Table_System.密码”不能是零长度字符串。');
END;
CREATE TRIGGER [qv_nonempty_Table_System_密码_update] BEFORE UPDATE OF [密码] ON [Table_System]
WHEN NEW.[密码] = ''
BEGIN
    SELECT RAISE(ABORT, '字段“Table_System.密码”不能是零长度字符串。');
END;
