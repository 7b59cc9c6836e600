// Checks of a model file before Assimp is given it, for the damage its
// readers do not see: Assimp's PLY reader loops for ever on a file cut
// short, and its STL reader takes a text file cut short as the facets
// before the cut.  A PLY file's body is walked as its header describes it,
// and must hold every value the header promises; a text STL file must end
// with its "endsolid" line.
#include "standin/model_files/model_input_checks.h"

#include "standin/standin.h"
#include "standin/messages/with_thousands.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// The file's bytes, read in pieces, for a walk from start to end.
class byte_reader {
public:
    explicit byte_reader(FILE *f) : f_(f), buffer_(new char[SIZE]) {}

    // The next byte, or -1 at the end.
    int get()
    {
        if (at_ == end_ && !refill())
            return -1;
        ++offset_;
        return static_cast<unsigned char>(buffer_[at_++]);
    }
    bool read(void *to, size_t n)
    {
        char *out = static_cast<char *>(to);
        for (size_t i = 0; i < n; ++i) {
            const int c = get();
            if (c < 0)
                return false;
            out[i] = static_cast<char>(c);
        }
        return true;
    }
    // Skips n bytes; false if the file ends first.
    bool skip(uint64_t n)
    {
        while (n > 0) {
            if (at_ == end_ && !refill())
                return false;
            const size_t here = static_cast<size_t>(std::min<uint64_t>(n, end_ - at_));
            at_ += here;
            offset_ += here;
            n -= here;
        }
        return true;
    }
    // The next word between blanks and line ends, or empty at the end.
    std::string word()
    {
        std::string w;
        int c;
        while ((c = get()) >= 0 && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
        }
        while (c >= 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            if (w.size() < 64)
                w += static_cast<char>(c);
            c = get();
        }
        return w;
    }
    // The rest of the line, its end taken.
    std::string line()
    {
        std::string l;
        int c;
        while ((c = get()) >= 0 && c != '\n')
            if (l.size() < 4096)
                l += static_cast<char>(c);
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        return l;
    }

private:
    static const size_t SIZE = size_t(1) << 16;
    bool refill()
    {
        end_ = std::fread(buffer_.get(), 1, SIZE, f_);
        at_ = 0;
        return end_ > 0;
    }
    FILE *f_;
    std::unique_ptr<char[]> buffer_;
    size_t at_ = 0, end_ = 0;
    uint64_t offset_ = 0;
};

struct ply_property {
    int size;        // of the value, or of each item of a list
    int count_size;  // of a list's count; 0 for a single value
};
struct ply_element {
    std::string name;
    uint64_t count;
    std::vector<ply_property> properties;
};

// Bytes of a PLY type, or 0 for a word that names none.
int ply_type_size(const std::string &type)
{
    static const struct {
        const char *name;
        int size;
    } types[] = {{"char", 1},  {"uchar", 1},  {"int8", 1},   {"uint8", 1},   {"short", 2},   {"ushort", 2},
                 {"int16", 2}, {"uint16", 2}, {"int", 4},    {"uint", 4},    {"int32", 4},   {"uint32", 4},
                 {"float", 4}, {"float32", 4}, {"double", 8}, {"float64", 8}};
    for (const auto &t : types)
        if (type == t.name)
            return t.size;
    return 0;
}

bool parse_count(const std::string &word, uint64_t *n)
{
    if (word.empty() || word.size() > 19)
        return false;
    uint64_t v = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    *n = v;
    return true;
}

// A list's count as a binary file stores it.
bool binary_count(byte_reader &in, int size, bool big_endian, uint64_t *n)
{
    unsigned char b[8];
    if (!in.read(b, static_cast<size_t>(size)))
        return false;
    uint64_t v = 0;
    for (int i = 0; i < size; ++i)
        v |= static_cast<uint64_t>(b[big_endian ? size - 1 - i : i]) << (8 * i);
    // A count with its top bit set is a negative signed count.
    if (size < 8 && (v >> (8 * size - 1)))
        return false;
    *n = v;
    return true;
}

std::string ply_fault(FILE *f)
{
    byte_reader in(f);
    if (in.line().rfind("ply", 0) != 0)
        return "";  // not PLY at all: its reader says so
    std::string format;
    std::vector<ply_element> elements;
    while (true) {
        const std::string l = in.line();
        if (l.empty() && in.get() < 0)
            return "the file ends inside its header (no end_header line)";
        std::vector<std::string> words;
        for (size_t at = 0; at < l.size();) {
            const size_t from = l.find_first_not_of(" \t", at);
            if (from == std::string::npos)
                break;
            const size_t to = l.find_first_of(" \t", from);
            words.push_back(l.substr(from, to == std::string::npos ? std::string::npos : to - from));
            at = to == std::string::npos ? l.size() : to;
        }
        if (words.empty())
            continue;
        if (words[0] == "end_header")
            break;
        if (words[0] == "format" && words.size() >= 2) {
            format = words[1];
        } else if (words[0] == "element" && words.size() >= 3) {
            uint64_t n;
            if (!parse_count(words[2], &n))
                return "the element \"" + printable(words[1], 40) + "\" has no count it can be read by";
            elements.push_back(ply_element{words[1], n, {}});
        } else if (words[0] == "property" && !elements.empty()) {
            if (words.size() >= 5 && words[1] == "list") {
                const int count = ply_type_size(words[2]), item = ply_type_size(words[3]);
                if (count == 0 || item == 0 || ply_type_size(words[2]) > 4)
                    return "a list property of a type PLY does not have";
                elements.back().properties.push_back(ply_property{item, count});
            } else if (words.size() >= 3) {
                const int size = ply_type_size(words[1]);
                if (size == 0)
                    return "a property of a type PLY does not have: \"" + printable(words[1], 40) + "\"";
                elements.back().properties.push_back(ply_property{size, 0});
            }
        }
    }
    const bool ascii = format == "ascii";
    if (!ascii && format != "binary_little_endian" && format != "binary_big_endian")
        return "its header names no format PLY has (ascii, binary_little_endian, binary_big_endian)";
    const bool big_endian = format == "binary_big_endian";
    for (const ply_element &e : elements)
        for (uint64_t i = 0; i < e.count; ++i)
            for (const ply_property &p : e.properties) {
                auto cut = [&] {
                    return "the file is cut short: its header promises " + with_thousands(e.count)
                           + " of the element \"" + printable(e.name, 40) + "\", and the values of the one numbered "
                           + with_thousands(static_cast<long long>(i)) + " are not all there";
                };
                if (ascii) {
                    uint64_t n = 1;
                    const std::string w = in.word();
                    if (w.empty())
                        return cut();
                    if (p.count_size > 0) {
                        if (!parse_count(w, &n))
                            return "a list in the element \"" + printable(e.name, 40)
                                   + "\" has no count it can be read by: \"" + printable(w, 40) + "\"";
                        for (uint64_t k = 0; k < n; ++k)
                            if (in.word().empty())
                                return cut();
                    }
                } else {
                    uint64_t n = 1;
                    if (p.count_size > 0 && !binary_count(in, p.count_size, big_endian, &n))
                        return cut();
                    if (n > UINT64_MAX / 8 || !in.skip(n * static_cast<uint64_t>(p.size)))
                        return cut();
                }
            }
    return "";
}

std::string stl_fault(FILE *f)
{
    char head[6] = {};
    if (std::fread(head, 1, 5, f) != 5 || std::memcmp(head, "solid", 5) != 0)
        return "";
    // A binary file may begin with the word too: its size then matches
    // its count of facets.
    unsigned char count[4];
    if (std::fseek(f, 80, SEEK_SET) == 0 && std::fread(count, 1, 4, f) == 4) {
        const uint64_t facets = count[0] | count[1] << 8 | count[2] << 16 | static_cast<uint64_t>(count[3]) << 24;
        if (std::fseek(f, 0, SEEK_END) == 0 && static_cast<uint64_t>(std::ftell(f)) == 84 + 50 * facets)
            return "";
    }
    // The last line that holds a word.
    if (std::fseek(f, 0, SEEK_END) != 0)
        return "";
    const long size = std::ftell(f);
    const long tail = std::min(size, 4096L);
    std::vector<char> end(static_cast<size_t>(tail));
    if (std::fseek(f, size - tail, SEEK_SET) != 0 || std::fread(end.data(), 1, end.size(), f) != end.size())
        return "";
    std::string_view text(end.data(), end.size());
    const size_t last = text.find_last_not_of(" \t\r\n\x1a");
    if (last != std::string_view::npos) {
        const size_t start = text.find_last_of("\n\r", last);
        const std::string_view line = text.substr(start == std::string_view::npos ? 0 : start + 1);
        const size_t word = line.find_first_not_of(" \t");
        if (word != std::string_view::npos && line.substr(word, 8) == "endsolid")
            return "";
    }
    return "the file is cut short: a text STL file ends with an \"endsolid\" line, and this one does not";
}

}  // namespace

std::string model_input_fault(const std::string &path, const std::string &extension)
{
    if (extension != "ply" && extension != "stl")
        return "";
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return "";
    const std::string fault = extension == "ply" ? ply_fault(f) : stl_fault(f);
    std::fclose(f);
    return fault;
}
