#include "engine/scene/internal/JsonFile.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace engine {

namespace {

using json = nlohmann::json;

// Builds the document like the library's own parser, but stops at the nesting limit and keeps the
// position of a fault instead of throwing.
class DocumentBuilder final : public nlohmann::json_sax<json> {
public:
    json root;
    bool tooDeep = false;
    bool failed = false;
    size_t failedAt = 0;  // bytes read when the library gave up
    std::string message;

    bool null() override { return Add(nullptr); }
    bool boolean(bool v) override { return Add(v); }
    bool number_integer(number_integer_t v) override { return Add(v); }
    bool number_unsigned(number_unsigned_t v) override { return Add(v); }
    bool number_float(number_float_t v, const string_t&) override { return Add(v); }
    bool string(string_t& v) override { return Add(std::move(v)); }
    bool binary(binary_t& v) override { return Add(json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return Open(json::object()); }
    bool key(string_t& k) override {
        key_ = std::move(k);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(json::array()); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t position, const std::string& lastToken, const json::exception& e) override {
        failed = true;
        failedAt = position;
        if (e.id == 406) {
            message = "the number " + lastToken + " is out of range";
            failedAt = position >= lastToken.size() ? position - lastToken.size() + 1 : 0;  // its first character
        } else {
            std::string what = e.what();
            auto pos = what.find("parse error");
            message = "syntax error: " + (pos != std::string::npos ? what.substr(pos) : what);
        }
        return false;
    }

private:
    bool Add(json v) {
        Place(std::move(v));
        return true;
    }

    json* Place(json v) {
        if (open_.empty()) {
            root = std::move(v);
            return &root;
        }
        json& top = *open_.back();
        if (top.is_array()) {
            top.push_back(std::move(v));
            return &top.back();
        }
        json& slot = top[key_];  // a repeated key keeps the last value, as the library's parser does
        slot = std::move(v);
        return &slot;
    }

    bool Open(json container) {
        if (static_cast<int>(open_.size()) >= kMaxJsonNesting) {
            tooDeep = true;
            return false;
        }
        // Only the innermost open container grows, so pointers to the outer ones stay valid.
        open_.push_back(Place(std::move(container)));
        return true;
    }

    bool Close() {
        open_.pop_back();
        return true;
    }

    std::vector<json*> open_;
    string_t key_;
};

// Where the nesting first passes the limit: the opening bracket that goes one level too deep.
size_t OffsetOfTooDeep(const std::string& text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (ch == '\\') {
                escaped = true;
            } else if (ch == '"') {
                inString = false;
            }
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '{' || ch == '[') {
            if (++depth > kMaxJsonNesting) return i;
        } else if (ch == '}' || ch == ']') {
            --depth;
        }
    }
    return 0;
}

ContentError ErrorAtOffset(const std::string& text, size_t offset, const std::string& displayName, std::string message) {
    // A byte offset becomes a line and column a designer can find.
    offset = std::min(offset, text.size());
    int line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {displayName, line, column, "", std::move(message)};
}

}  // namespace

std::optional<nlohmann::json> ParseJsonText(const std::string& text, const std::string& displayName, ContentErrors& errors) {
    DocumentBuilder builder;
    if (json::sax_parse(text, &builder)) return std::move(builder.root);
    if (builder.tooDeep) {
        errors.push_back(ErrorAtOffset(text, OffsetOfTooDeep(text), displayName,
                                       "nested deeper than " + std::to_string(kMaxJsonNesting) + " levels of lists and objects"));
    } else {
        // The library counts the character it stopped at; the column is that character's.
        const size_t at = builder.failedAt == 0 ? 0 : builder.failedAt - 1;
        errors.push_back(ErrorAtOffset(text, at, displayName, builder.message.empty() ? "syntax error" : builder.message));
    }
    return std::nullopt;
}

std::optional<nlohmann::json> ReadJsonFile(const std::string& fullPath, const std::string& displayName, ContentErrors& errors) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        errors.push_back({displayName, 0, 0, "", "cannot open the file"});
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        errors.push_back({displayName, 0, 0, "", "cannot read the file"});
        return std::nullopt;
    }
    return ParseJsonText(ss.str(), displayName, errors);
}

}  // namespace engine
