// The .obj path on any bytes: read or refused with an error naming the
// file; each notice of what is not kept names the file too; what it reads
// saves as a .ac file that reads back to the same text.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (fuzz::keep_messages(), true);
    (void)quiet;
    fuzz::messages().clear();
    const std::string path = fuzz::write_input("input.obj", data, size);
    std::string error;
    ac_object *root = read_obj_file(path, &error);
    for (const std::string &notice : fuzz::messages())
        fuzz::check(notice.find(" in " + path + " ") != std::string::npos
                        && notice.find('\n') == std::string::npos,
                    "a notice does not name the file or is not one line: " + notice);
    if (!root) {
        fuzz::check(error.compare(0, path.size(), path) == 0,
                    "the error does not start with the file name: " + error);
        return 0;
    }
    const std::string text = ac_file_text(root);
    host_delete_model(root);
    const std::string saved_path = fuzz::write_input(
        "saved.ac", reinterpret_cast<const uint8_t *>(text.data()), text.size());
    ac_object *again = read_ac_file(saved_path, &error);
    fuzz::check(again != nullptr, "the model saved as .ac does not read back: " + error);
    fuzz::check(ac_file_text(again) == text, "the model saved as .ac reads back different");
    host_delete_model(again);
    return 0;
}
