/*
 * Declares the interface through which a view of a document is queried. A concrete class must
 * supply its type; the other queries have defaults, so it overrides just what it offers. Lookups
 * answer NotProvided by default, whereas preparation steps answer Success, so a caller that runs
 * those steps is not stopped by a representation with nothing to do.
 */
#pragma once

#include "base/KLOVReferenceCount.h"
#include "base/KLOVResult.h"
#include "base/KLOVString.h"
#include "framework/KLOVDocument.h"
#include "framework/KLOVIdentifier.h"
#include "framework/KLOVRepType.h"
#include "framework/KLOVUlvaneExport.h"

// Geometry only passes these on.
class KLOVAttributeExporter;
class KLOVDocumentFactory;
class KLOVOption;
class KLOVOptions;
class KLOVTranslationContext;
class KLOVValue;

/// One view of a document, such as its geometry. By default it has no options, no context and nothing to prepare.
class KLOV_ULVANE_API KLOVRepresentation : public KLOVReferenceCount {
 public:
  ~KLOVRepresentation() override;

  virtual const KLOVRepType& GetType() const = 0;
  // Tells the two kinds apart without a cast; the export class below overrides it.
  virtual bool IsExporter() const { return false; }

  /// May be null.
  virtual KLOVDocument* GetDocument() const { return _document; }

  virtual KLOVTranslationContext* GetTranslationContext() const { return nullptr; }
  virtual KLOVDocumentFactory* GetDocumentFactory() const { return nullptr; }
  virtual KLOVResult InitializeOptions() { return KLOVResult::Success; }
  // The default leaves the output pointer as it was, so a caller must look at the result before
  // using it.
  virtual KLOVResult GetOptions(KLOVOptions*&) { return KLOVResult::NotProvided; }
  virtual KLOVResult SetOption(const KLOVString&, const KLOVValue&) { return KLOVResult::NotProvided; }
  virtual KLOVResult GetOption(const KLOVString&, KLOVOption*&) { return KLOVResult::NotProvided; }
  virtual KLOVResult GetUserOption(const KLOVString&, KLOVOption*&) { return KLOVResult::NotProvided; }
  virtual KLOVResult ProcessUserOptions() { return KLOVResult::Success; }
  // A derived class has to claim thread safety by overriding this.
  virtual bool IsThreadSafe() const { return false; }
  virtual KLOVResult GetRequiredOptions(KLOVOptions&) { return KLOVResult::NotProvided; }

 protected:
  /// `document` must outlive the representation; a pointer may be null.
  explicit KLOVRepresentation(KLOVDocument& document) : _document(&document) {}
  explicit KLOVRepresentation(KLOVDocument* document) : _document(document) {}

 private:
  // Borrowed, and set only by the constructors. GetDocument is virtual, so an override may answer
  // with another document.
  KLOVDocument* _document;
};

/// A representation that translators read from.
class KLOV_ULVANE_API KLOVExportRepresentation : public KLOVRepresentation {
 public:
  ~KLOVExportRepresentation() override;

  bool IsExporter() const override { return true; }

  virtual KLOVResult GetAttributeExporter(KLOVAttributeExporter*&) { return KLOVResult::NotProvided; }
  virtual KLOVResult GetPID(const KLOVIdentifier&, KLOVString&) { return KLOVResult::NotProvided; }
  // Both hooks succeed by default, so an exporter without such work need not override them.
  virtual KLOVResult DoPreProcess() { return KLOVResult::Success; }
  virtual KLOVResult DoPostProcess() { return KLOVResult::Success; }

 protected:
  explicit KLOVExportRepresentation(KLOVDocument& document) : KLOVRepresentation(document) {}
  explicit KLOVExportRepresentation(KLOVDocument* document) : KLOVRepresentation(document) {}
};
