#pragma once
// TSXMLEnumerator<T>: a walk over the children, the matching children or the attributes of an XML
// node. It is the engine's general enumerator (TEnumerator).
//
//   for (TSXMLEnumerator<ISXMLNode*> e = node->EnumerateChildren(); !e.IsDone(); e.Next()) Use(e.Current());
//   for (ISXMLNode* child : node->SelectChildren("item"_zs)) Use(child);
//
// The positions stay valid only while the document is not changed.
#include "runtime/core/containers/TEnumerator.h"

template <typename T>
using TSXMLEnumerator = TEnumerator<T>;
