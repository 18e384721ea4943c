#pragma once

#include "cdrecords.h"
#include "cfattribute.h"
#include "cfunmanageddevice.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace CFAdaptor {

// One request to the agent or one answer from it; both travel in this form.
struct CFOperation
{
    enum OperationType
    {
        OperationTypeUndefined = 0,
        OperationTypeGet = 100,
        OperationTypeGetInternal = 150,
        OperationTypeSet = 200,
        OperationTypeClear = 250,
        OperationTypeOptions = 300,
        OperationTypeGetAll = 400,
        OperationTypeInfo = 450,
        OperationTypeTemplates = 500,
        OperationTypeInstances = 600,
        OperationTypeDocsGetByName = 700,
        OperationTypeDocsGetByNameInternal = 750,
        OperationTypeDocsGetById = 800,
        OperationTypeDocsGetAllById = 810,
        OperationTypeDocsGetAllByName = 820,
        OperationTypeDocsGetByTemplateName = 900,
        OperationTypeDocsGetByTemplateNameInternal = 950,
        OperationTypeDocsSetByName = 1000,
        OperationTypeDocsClearByName = 1050,
        OperationTypeDocsOptionsByName = 1075,
        OperationTypeDocsSetByTemplateName = 1100,
        OperationTypeDocsClearByTemplateName = 1150,
        OperationTypeDocsOptionsByTemplateName = 1175,
        OperationTypeTagGetListAssigned = 2000,
        OperationTypeTagGetListAssignedInternal = 2025,
        OperationTypeTagGetListAvailable = 2050,
        OperationTypeTagGetListAvailableInternal = 2075,
        OperationTypeTagSet = 2100,
        OperationTypeTagClear = 2200,
        OperationTypeUnmanagedNew = 3000,
        OperationTypeUnmanagedSet = 3025,
        OperationTypeUnmanagedGet = 3050,
        OperationTypeUserSet = 3500
    };

    // Picks up the secure-chain token from the environment on every construction.
    CFOperation();
    CFOperation(const CFOperation&) = delete;
    CFOperation& operator=(const CFOperation&) = delete;
    CFOperation(CFOperation&&) = default;
    // Two-step commands move a decoded lookup answer into their request object.
    CFOperation& operator=(CFOperation&&) = default;
    ~CFOperation() = default;

    static QString cmdToStr(OperationType type);
    static OperationType strToCmd(const QString& word);

    static CFOperation fromJson(const QJsonObject& json);
    // The same, taking the answer's JSON apart as it goes, so that the JSON and the
    // records decoded from it are never whole at once.
    static CFOperation fromJson(QJsonObject&& json);
    QJsonObject toJson(bool displayForm) const;

    // The answer as the text the tool prints (cfoperationtext.cpp).
    QString toString(QString mode);

    OperationType cmd;
    int res;
    QString errorText;
    QString secureChainToken;
    QList<CFAttribute> fields;
    QStringList cmdParams;
    QList<CDTemplate> templates;
    QList<CDInstance> instances;
    QList<CDCFAttribute> cdFields;
    QList<CFDeviceTag> cfTags;
    QList<CFUnmanagedDevice> cfUnmanagedDevices;
};

} // namespace CFAdaptor
