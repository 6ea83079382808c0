// The command language of image-font descriptor files.
//
// A file is a sequence of commands: a command word and its parameters, which
// are words, quoted strings or parenthesised lists that may nest, ended by a
// semicolon. Lines whose first non-blank character is '#' are comments. Named
// values ("Defines") are kept by the parser and may stand in for parameters.
// DescParserW cuts a file into commands, turns each into a tree of values and
// hands it to HandleCommand, which a subclass gives its meaning.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvo {

// A value of the language: a word or a list.
class DataElement {
public:
    explicit DataElement(bool isList) : mIsList(isList) {}
    virtual ~DataElement() = default;
    // A deep copy.
    virtual std::unique_ptr<DataElement> Clone() const = 0;

    bool mIsList;

protected:
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = default;
};

// A word, kept as written apart from escapes: quote characters stay part of it.
class SingleDataElementW : public DataElement {
public:
    SingleDataElementW() : DataElement(false) {}
    explicit SingleDataElementW(std::u16string text) : DataElement(false), mString(std::move(text)) {}
    SingleDataElementW(const SingleDataElementW&) = default;
    SingleDataElementW& operator=(const SingleDataElementW&) = default;

    std::unique_ptr<DataElement> Clone() const override;

    std::u16string mString;
};

// A list that owns its elements. Copies are deep.
class ListDataElement : public DataElement {
public:
    ListDataElement() : DataElement(true) {}
    ListDataElement(const ListDataElement& other);
    ListDataElement& operator=(const ListDataElement& other);

    std::unique_ptr<DataElement> Clone() const override;

    std::vector<std::unique_ptr<DataElement>> mElementVector;
};

class DescParserW {
public:
    // Bits of mCmdSep.
    static constexpr int CMDSEP_SEMICOLON = 1;  // a ';' outside quotes ends a command
    static constexpr int CMDSEP_NO_INDENT = 2;  // a line starting with a non-blank ends the pending command

    DescParserW();
    DescParserW(const DescParserW&) = delete;
    DescParserW& operator=(const DescParserW&) = delete;

    // Keeps the text as the error text; false, so that the caller fails.
    virtual bool Error(const std::u16string& text);
    // The Define of that name (compared upper-cased), or null.
    virtual const DataElement* GetDefine(const std::u16string& name) const;
    // The first element is the command word, the others its parameters.
    // False stops the file.
    virtual bool HandleCommand(const ListDataElement& params) = 0;
    virtual ~DescParserW();

    // Reads and executes a whole file, opened through the pack-aware file
    // functions. A file that does not open gives false and reports nothing.
    // Stops at the first command that fails; true when none failed.
    bool LoadDescriptor(const std::string& fileName);
    // Executes one command.
    bool ParseLine(const std::u16string& text);
    // Cuts a command into words and nested lists, appended to target.
    bool Tokenize(const std::u16string& text, ListDataElement& target);

    // Conversions for command handlers; each false when the value does not fit.

    // A literal rather than a name: the first character is a digit, '-', '+',
    // or a quote.
    static bool IsImmediate(const std::u16string& word);
    // Drops the quotes of a text starting with one; a doubled quote gives one.
    static std::u16string Unquote(const std::u16string& text);
    // A copy with quoted words unquoted and names replaced by their Defines.
    bool DereferenceList(const ListDataElement& list, ListDataElement& out);
    bool DataToString(const DataElement& value, std::u16string& out);
    bool DataToList(const DataElement& value, ListDataElement& out);
    bool DataToStringVector(const DataElement& value, std::vector<std::u16string>& out);
    bool DataToIntVector(const DataElement& value, std::vector<int>& out);
    bool DataToDoubleVector(const DataElement& value, std::vector<double>& out);
    // A word's text; a list as "(a, b, (c, d))".
    static std::u16string DataElementToString(const DataElement& value);

    // Defines the upper-cased name, replacing an earlier value. A list is
    // stored dereferenced, a word naming a Define as a copy of that Define's
    // value, any other word as written. The caller checks that the name is a
    // word and not a literal. False when the list cannot be dereferenced.
    bool DefineValue(const std::u16string& name, const DataElement& value);

    // The fatal-error text of a descriptor error: the prefix, the error and,
    // while a command is being executed, its first line and its text.
    std::string FormatErrorMessage(const std::string& errorPrefix, const std::u16string& error) const;

    int mCmdSep = CMDSEP_SEMICOLON;
    std::u16string mError;
    // The 1-based line on which the command being read began; 0 outside a file.
    int mCurrentLineNum = 0;
    // The command being read, as collected from the file.
    std::u16string mCurrentLine;
    std::map<std::u16string, std::unique_ptr<DataElement>> mDefineMap;

protected:
    // Shows FormatErrorMessage(errorPrefix, error) through the application's
    // fatal-error box (PopupFatalError); false.
    bool ReportFatalError(const std::string& errorPrefix, const std::u16string& error);
};

// "Font Descriptor Error in " + the file name + "\r\n".
std::string FontDescriptorErrorPrefix(const std::string& fileName);

} // namespace Korvo
