#include "system/xml/ZSystemXMLModule.h"

#include "system/xml/ZSXMLDocument.h"
#include "system/xml/ZSXMLParser.h"

ZSystemXMLModule::ZSystemXMLModule() : ZSimpleModuleBase(ZString::FromLiteral("System.XML")) {}

void ZSystemXMLModule::RegisterComponents() {
    RegisterComponent<ZSXMLParser, ISXMLParser, 0>(ZString::FromLiteral("Parser"));
    RegisterComponent<ZSXMLDocument, ISXMLDocument, 0>(ZString::FromLiteral("Document"));
}
