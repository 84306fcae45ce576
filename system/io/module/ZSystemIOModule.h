#pragma once
// The "System.IO" module. It offers the streams, readers and writers as components that any code
// creates by qualified name through the module manager, "System.IO." followed by the name, with
// a typed argument list (SComponentArguments: a count and that many ZVariantRef):
//
//   "FileOutputStream"     ZFileOutputStream, IOutputStream     path (ZString, or a string literal
//                                                               or char pointer)
//   "BinaryReader"         ZBinaryReader, IFormattedReader      input stream; byte-swap flag (bool
//                                                               or integer, default true)
//   "BinaryWriter"         ZBinaryWriter, IFormattedWriter      output stream; byte-swap flag
//                                                               (default true)
//   "TextReader"           ZTextReader, ITextReader             input stream; buffer size
//                                                               (integer, default 4096)
//   "TextWriter"           ZTextWriter, ITextWriter             output stream
//   "MemoryOutputStream"   ZMemoryOutputStream, IOutputStream   target byte array (TArray<uint8_t>*
//                                                               or TArray<char>*, or the array
//                                                               itself); growth factor (float,
//                                                               default 3.0); extra growth
//                                                               (integer, default 0)
//   "HashingOutputStream"  ZHashingOutputStream, IOutputStream  target output stream (optional)
//   "MemoryInputStream"    ZMemoryInputStream, IInputStream     the memory: an SMemoryRange, or
//                                                               two arguments, start and end
//                                                               pointers or start pointer and size
//   "FileInputStream"      ZFileInputStream, IInputStream       path
//
// A stream argument is a pointer to IInputStream / IOutputStream, to IComponentInterface (asked
// for the interface), or to one of this module's stream classes; a reference to the stream object
// itself works too. Readers and writers take a reference on their stream. Each request makes a new
// object (count 1 for the streams; readers and writers are singly owned). Missing or mistyped
// required arguments give null and a line on the debug output, never a half-made component.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZSystemIOModule final : public ZSimpleModuleBase {
public:
    ZSystemIOModule(); // named "System.IO"

    // Registers the nine components in the order of the table above.
    void RegisterComponents() override;
};

// The component factories the module registers, for callers that hold an argument list already.
// Each answers the new component as IComponentInterface, or null for bad arguments or when memory
// ran out.
IComponentInterface* CreateFileOutputStreamComponent(const SComponentArguments& arguments);
IComponentInterface* CreateBinaryReaderComponent(const SComponentArguments& arguments);
IComponentInterface* CreateBinaryWriterComponent(const SComponentArguments& arguments);
IComponentInterface* CreateTextReaderComponent(const SComponentArguments& arguments);
IComponentInterface* CreateTextWriterComponent(const SComponentArguments& arguments);
IComponentInterface* CreateMemoryOutputStreamComponent(const SComponentArguments& arguments);
IComponentInterface* CreateHashingOutputStreamComponent(const SComponentArguments& arguments);
IComponentInterface* CreateMemoryInputStreamComponent(const SComponentArguments& arguments);
IComponentInterface* CreateFileInputStreamComponent(const SComponentArguments& arguments);
