#pragma once
// The "System.XML" module: offers "Parser" (ZSXMLParser, seen as ISXMLParser) and "Document"
// (ZSXMLDocument, seen as ISXMLDocument), created as "System.XML.<name>" through the module
// manager; neither takes arguments.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZSystemXMLModule final : public ZSimpleModuleBase {
public:
    ZSystemXMLModule();
    void RegisterComponents() override;
};
