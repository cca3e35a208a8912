#pragma once

#include <QStringList>
#include <QVector>

namespace qv {

// Column indexes of a job, in table order.
enum JobColumn {
    ColNumber = 0,     // 序号
    ColFileName = 1,   // 文件名
    ColPath = 2,       // 路径
    ColBackupName = 3, // 备份文件名
    ColBackupPath = 4, // 备份路径
    ColInterval = 5,   // 备份时间 (whole minutes)
    ColOverwrite = 6,  // 覆盖方式 ("True" or "False")
    JobColumnCount = 7
};

// One job as the seven cell texts the list shows; the in-memory list holds them in 序号 order.
using JobRow = QStringList;
using JobList = QVector<JobRow>;

} // namespace qv
