/*
 * Turns an errno value into text for a message. chineseText holds fixed Chinese sentences for
 * common file and folder errors and returns nullptr for any other number. SystemErrorText then
 * falls back to Qt's system description for that number.
 */
#include "platform/ui/SystemErrorText.h"

#include <QtGlobal>

#include <cerrno>

namespace qv::ui {

namespace {

// Some numbers share one sentence (EMFILE with ENFILE, ENODEV with ENXIO); nullptr marks a number
// that has no sentence of its own.
const char* chineseText(int err) {
    switch (err) {
    case ENOENT:
        return "文件或文件夹不存在";
    case EACCES:
        return "没有访问权限";
    case EPERM:
        return "不允许执行此操作";
    case ENOSPC:
        return "磁盘空间不足";
    case EDQUOT:
        return "超出磁盘配额";
    case EROFS:
        return "文件系统是只读的";
    case ENAMETOOLONG:
        return "文件名或路径太长";
    case EISDIR:
        return "这是一个文件夹";
    case ENOTDIR:
        return "路径中有一部分不是文件夹";
    case EIO:
        return "输入/输出错误（磁盘或设备可能有故障）";
    case ELOOP:
        return "符号链接的层数太多";
    case EMLINK:
        return "链接数太多";
    case EFBIG:
        return "文件太大，超过了允许的大小";
    case EBUSY:
        return "设备或资源正忙";
    case ETXTBSY:
        return "文件正在被执行，无法写入";
    case EEXIST:
        return "文件已存在";
    case ENOTEMPTY:
        return "文件夹不是空的";
    case EXDEV:
        return "不能跨文件系统操作";
    case ENOMEM:
        return "内存不足";
    case EMFILE:
    case ENFILE:
        return "打开的文件太多";
    case ENODEV:
    case ENXIO:
        return "设备不存在";
    case ESTALE:
        return "网络文件已失效";
    case EAGAIN:
        return "资源暂时不可用";
    case EINTR:
        return "操作被中断";
    case ETIMEDOUT:
        return "操作超时";
    case EOPNOTSUPP:
        return "此文件系统不支持该操作";
    case EINVAL:
        return "参数无效";
    default:
        return nullptr;
    }
}

} // namespace

QString SystemErrorText(int err) {
    if (const char* text = chineseText(err))
        return QString::fromUtf8(text);
    // qt_error_string gives the system's own description, in the system's language, for every
    // number not covered above.
    return qt_error_string(err);
}

} // namespace qv::ui
