#pragma once

#include "cfattribute.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace CFAdaptor {

// An unmanaged device; an absent member and a present empty one differ.
struct CFUnmanagedDevice
{
    static CFUnmanagedDevice fromJson(const QJsonObject& json);
    // false: the request form sent to the agent; true: the form shown to users.
    QJsonObject toJson(bool displayForm) const;

    static bool isDateValid(const std::optional<QDate>& date);
    static bool isAssetStatusValid(const std::optional<QString>& status);
    static bool isExpectedLifetimeValid(const std::optional<QString>& lifetime);

    std::optional<QString> role;
    std::optional<QString> relation;
    std::optional<QString> name;
    std::optional<QString> assetId;
    std::optional<QString> assetStatus;
    std::optional<QString> assetSerialNumber;
    std::optional<QString> expectedLifetime;
    std::optional<QDate> warrantyStartDate;
    std::optional<QDate> warrantyEndDate;
    std::optional<QDate> purchaseDate;
    std::optional<QDate> endOfLifeDate;
    std::optional<double> purchaseAmount;
    QList<CFAttribute> customFieldValues;
    int id = 0;
    bool assignToDeviceUser = false;
};

} // namespace CFAdaptor
