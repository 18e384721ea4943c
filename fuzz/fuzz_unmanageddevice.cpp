// An unmanaged device's JSON text, as a user types it for "unmanaged-new" and
// "unmanaged-set", through its reader, both written forms and the checks.
//
// Properties:
// - the request form, read again, writes the same request and display forms; field
//   names given in the short form keep their case there and come back lower-cased,
//   as every name read in the full form does;
// - the two forms agree on every key they share;
// - the checks give the same verdict on the request form read again, for every member
//   that was given (one that was not comes back present and empty, by design: the
//   request form cannot tell absent from empty);
// - the texts are held within their lengths and the amount within its bounds.

#include "cfunmanageddevice.h"
#include "fuzzsupport.h"

#include <QStringList>

using CFAdaptor::CFAttribute;
using CFAdaptor::CFUnmanagedDevice;

namespace {

struct TextMember
{
    std::optional<QString> CFUnmanagedDevice::*member;
    int limit;
};

const TextMember textMembers[] = {
    {&CFUnmanagedDevice::role, 200000},
    {&CFUnmanagedDevice::relation, 250},
    {&CFUnmanagedDevice::name, 200},
    {&CFUnmanagedDevice::assetId, 100},
    {&CFUnmanagedDevice::assetStatus, 200},
    {&CFUnmanagedDevice::assetSerialNumber, 200},
    {&CFUnmanagedDevice::expectedLifetime, 200},
};

std::optional<QDate> CFUnmanagedDevice::*const dateMembers[] = {
    &CFUnmanagedDevice::warrantyStartDate,
    &CFUnmanagedDevice::warrantyEndDate,
    &CFUnmanagedDevice::purchaseDate,
    &CFUnmanagedDevice::endOfLifeDate,
};

// The device as it must read back from its request form.
CFUnmanagedDevice asReread(CFUnmanagedDevice device)
{
    for (CFAttribute& field : device.customFieldValues)
        field.attributeName = field.attributeName.toLower();
    return device;
}

void checkLimits(const CFUnmanagedDevice& device)
{
    for (const TextMember& text : textMembers) {
        const std::optional<QString>& member = device.*text.member;
        if (member && member->size() > text.limit)
            Fuzz::fail("texts are held to their lengths", member->left(300).toUtf8());
    }
    if (device.purchaseAmount)
        Fuzz::require(*device.purchaseAmount >= 0 && *device.purchaseAmount <= 1e15,
                      "the amount lies within its bounds");
}

void checkFormsAgree(const QJsonObject& request, const QJsonObject& display)
{
    if (display.contains(QStringLiteral("assignToDeviceUser")))
        Fuzz::fail("the display form has no assignment flag", Fuzz::compact(display));
    if (!request.value(QStringLiteral("customFieldValues")).isArray())
        Fuzz::fail("the request form always has its field array", Fuzz::compact(request));
    const QJsonValue fields = display.value(QStringLiteral("customFieldValues"));
    if (!fields.isUndefined() && !fields.isObject())
        Fuzz::fail("the display form's field values are an object", Fuzz::compact(display));
    QJsonObject shared = request;
    shared.remove(QStringLiteral("assignToDeviceUser"));
    shared.remove(QStringLiteral("customFieldValues"));
    QJsonObject shown = display;
    shown.remove(QStringLiteral("customFieldValues"));
    if (shared != shown)
        Fuzz::fail("both forms agree on the keys they share", Fuzz::compact(shared),
                   Fuzz::compact(shown));
}

void checkVerdicts(const CFUnmanagedDevice& given, const CFUnmanagedDevice& reread)
{
    for (std::optional<QDate> CFUnmanagedDevice::*date : dateMembers) {
        if (given.*date)
            Fuzz::require(CFUnmanagedDevice::isDateValid(given.*date) ==
                              CFUnmanagedDevice::isDateValid(reread.*date),
                          "a date keeps its verdict");
        if (CFUnmanagedDevice::isDateValid(given.*date) && given.*date)
            Fuzz::require(*(given.*date) == *(reread.*date), "a valid date reads back the same");
    }
    if (given.assetStatus)
        Fuzz::require(CFUnmanagedDevice::isAssetStatusValid(given.assetStatus) ==
                          CFUnmanagedDevice::isAssetStatusValid(reread.assetStatus),
                      "the asset status keeps its verdict");
    if (given.expectedLifetime)
        Fuzz::require(CFUnmanagedDevice::isExpectedLifetimeValid(given.expectedLifetime) ==
                          CFUnmanagedDevice::isExpectedLifetimeValid(reread.expectedLifetime),
                      "the expected lifetime keeps its verdict");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QJsonObject json;
    if (!Fuzz::parses(Fuzz::bytes(data, size), &json))
        return 0;
    const CFUnmanagedDevice device = CFUnmanagedDevice::fromJson(json);
    checkLimits(device);
    const QJsonObject request = device.toJson(false);
    checkFormsAgree(request, device.toJson(true));

    const QByteArray written = Fuzz::compact(request);
    QJsonObject sent;
    if (!Fuzz::parses(written, &sent))
        Fuzz::fail("the request form parses", written);
    const CFUnmanagedDevice reread = CFUnmanagedDevice::fromJson(sent);
    const CFUnmanagedDevice expected = asReread(device);
    Fuzz::requireSame(Fuzz::compact(reread.toJson(false)), Fuzz::compact(expected.toJson(false)),
                      "read again, the request form writes the same request form");
    Fuzz::requireSame(Fuzz::compact(reread.toJson(true)), Fuzz::compact(expected.toJson(true)),
                      "read again, the request form writes the same display form");
    checkVerdicts(device, reread);
    return 0;
}
