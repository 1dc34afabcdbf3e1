#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// A strict, read-only parse of a whole JSON document that copies nothing and builds no tree of
// objects: years of receipt history are read on every append and every viewing, and building a
// full JSON value for them costs several times the whole time budget.
//
// It accepts exactly RFC 8259 JSON (valid UTF-8, paired surrogate escapes), nothing more, so
// anything it accepts reads the same with nlohmann. It also tells whether the bytes are already
// in the data files' own form (json_file_bytes) for the same value, so that a caller can extend
// such a file in place instead of writing it anew.
class JsonScan {
public:
    enum class Kind : std::uint8_t { null, boolean, number, string, array, object };

    // Values in document order; an object's children are its keys and values in turn.
    struct Node {
        Kind kind;
        bool escaped; // a string that holds backslash escapes
        std::uint32_t begin; // first byte of the value
        std::uint32_t end; // one past its last byte
        std::uint32_t next; // the node after this value and everything inside it
        std::uint32_t count; // elements of an array, members of an object
    };

    // Nothing when the bytes are not valid JSON. The bytes must outlive the scan.
    static std::optional<JsonScan> parse(QByteArrayView bytes);

    // Only whether the bytes are JSON, in the files' own form, and of what kind the top value is.
    struct Check {
        bool valid;
        bool canonical;
        Kind root;
    };
    static Check check(QByteArrayView bytes);

    // The bytes are exactly what json_file_bytes writes for the value they hold.
    bool canonical() const { return canonical_; }

    const Node &root() const { return nodes_.front(); }
    const Node &node(std::uint32_t index) const { return nodes_[index]; }
    std::uint32_t index_of(const Node &node) const
    {
        return static_cast<std::uint32_t>(&node - nodes_.data());
    }

    // The indices of an array's elements, in order.
    std::vector<std::uint32_t> elements(const Node &array) const;

    // Calls visit(name, value) for each member of an object, in order.
    template <typename Visit> void for_each_member(const Node &object, Visit &&visit) const
    {
        std::uint32_t index = index_of(object) + 1;
        for (std::uint32_t i = 0; i < object.count; ++i) {
            const Node &value = nodes_[index + 1];
            visit(nodes_[index], value);
            index = value.next;
        }
    }

    // A member name's UTF-8 bytes; `scratch` holds them when the name had escapes.
    QByteArrayView name_bytes(const Node &name, QByteArray &scratch) const;

    // The value of the last member named `key` (as a JSON reader keeps the last of duplicate
    // keys), or nothing when the object has none.
    const Node *member(const Node &object, std::string_view key) const;

    QByteArrayView text(const Node &node) const
    {
        return bytes_.sliced(node.begin, node.end - node.begin);
    }

    // A string value with its escapes resolved.
    QString string_value(const Node &node) const;
    void append_string_utf8(QByteArray &out, const Node &node) const;

    // As json_value_text: text as it is, null as empty text, anything else as compact JSON.
    QString value_text(const Node &node) const;
    // The same text appended in UTF-8, for building long texts without a string per value.
    void append_text_utf8(QByteArray &out, const Node &node) const;

    // As json_kind_text: "an object", "a number", "null", ...
    static QString kind_text(Kind kind);

private:
    friend class JsonScanner;
    // A hexadecimal digit's value, or -1; `uppercase` is set for A to F.
    static int hex_digit(unsigned char c, bool &uppercase);

    QByteArrayView bytes_;
    std::vector<Node> nodes_;
    bool canonical_ = true;
};
