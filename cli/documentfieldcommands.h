#pragma once

#include "agentconnection.h"
#include "cfresult.h"
#include "outformat.h"

#include <QString>

namespace CFAdaptor {

// A template is given by id or by name; a document by its template and its name.
// Every command takes the connection it runs on last, not yet open: the agent's own
// unless a test gives another.

// Templates and documents, and reads of their fields (documentfieldreads.cpp)
CFResult ipcTemplatesCF(OutFormat format, QString mode,
                        AgentConnection&& agent = AgentConnection());
CFResult ipcDocumentsCF(const QString& templateIdOrName, OutFormat format, QString mode,
                        AgentConnection&& agent = AgentConnection());
CFResult ipcIGetByDocumentNameCF(const QString& templateIdOrName, const QString& documentName,
                                 const QString& name, OutFormat format,
                                 AgentConnection&& agent = AgentConnection());
CFResult ipcIGetByTemplateNameCF(const QString& templateIdOrName, const QString& name,
                                 OutFormat format, AgentConnection&& agent = AgentConnection());
CFResult ipcIOptionsByDocumentNameCF(const QString& templateIdOrName, const QString& documentName,
                                     const QString& name, OutFormat format,
                                     AgentConnection&& agent = AgentConnection());
CFResult ipcIOptionsByTemplateNameCF(const QString& templateIdOrName, const QString& name,
                                     OutFormat format, AgentConnection&& agent = AgentConnection());
CFResult ipcIGetByDocumentIdCF(const QString& documentId, const QString& name, OutFormat format,
                               AgentConnection&& agent = AgentConnection());
CFResult ipcIGetAllByIdCF(const QString& documentId, OutFormat format,
                          AgentConnection&& agent = AgentConnection());
CFResult ipcIGetAllByNameCF(const QString& templateId, const QString& documentName,
                            OutFormat format, AgentConnection&& agent = AgentConnection());

// Writes (documentfieldwrites.cpp)
CFResult ipcISetByDocumentNameCF(const QString& templateIdOrName, const QString& documentName,
                                 const QString& name, const QString& value, OutFormat format,
                                 AgentConnection&& agent = AgentConnection());
CFResult ipcISetByTemplateNameCF(const QString& templateIdOrName, const QString& name,
                                 const QString& value, OutFormat format,
                                 AgentConnection&& agent = AgentConnection());
CFResult ipcIClearByDocumentNameCF(const QString& templateIdOrName, const QString& documentName,
                                   const QString& name, OutFormat format,
                                   AgentConnection&& agent = AgentConnection());
CFResult ipcIClearByTemplateNameCF(const QString& templateIdOrName, const QString& name,
                                   OutFormat format, AgentConnection&& agent = AgentConnection());

} // namespace CFAdaptor
