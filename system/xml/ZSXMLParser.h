#pragma once
// The XML parser component over Expat. Expat's own limits stay in force, among them its
// protection against entity expansion attacks ("billion laughs"); external entities are never
// loaded.
#include "system/xml/ISXMLParser.h"

class ZSXMLParser final : public ISXMLParser {
public:
    ZSXMLParser() = default;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;  // -1: not counted
    int32_t Release() override; // deletes the parser; 0
    void* QueryInterface(TypeID type) override;

    bool Parse(IInputStream* stream, ISXMLParserCallback* callback) override;

    static constexpr int32_t kReadSize = 4096;

    static TypeID StaticTypeID() { return TypeOf<ZSXMLParser>(); }
};
