// Qt 5.15's QJsonDocument::fromJson leaks part of what it parsed when an object
// repeats a key (224 bytes for {"x":[{"a":"bb"}],"x":1}). A LeakSanitizer
// suppression can name that frame only when every allocation's stack is unwound the
// slow way, since Debian's Qt keeps no frame pointers, and that made the targets
// thirty times slower. So each target links this definition instead: it runs Qt's
// own with LeakSanitizer blind to what that one call allocates, which is what the
// suppression would do, and the leak check stays on for everything else.

#include <QJsonDocument>

#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>

QJsonDocument QJsonDocument::fromJson(const QByteArray& json, QJsonParseError* error)
{
    using Parse = QJsonDocument (*)(const QByteArray&, QJsonParseError*);
    static const Parse qtParse = reinterpret_cast<Parse>(
        dlsym(RTLD_NEXT, "_ZN13QJsonDocument8fromJsonERK10QByteArrayP15QJsonParseError"));
    __lsan::ScopedDisabler qtsOwnLeak;
    return qtParse(json, error);
}
