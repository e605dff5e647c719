"""Points a PE image's description data directory (entry 7) at the module
description, the 8-bit zero-terminated text the program carries under the
symbol zorvane_description. Run on the linked .scr, before any stripping.

    python3 pe-description.py IMAGE NM
"""
import struct
import subprocess
import sys

SYMBOL = "zorvane_description"
DESCRIPTION_ENTRY = 7


def main(image_path, nm):
    listing = subprocess.run([nm, image_path], capture_output=True, text=True, check=True).stdout
    # A const array has internal linkage in C++: its name may come mangled.
    names = (SYMBOL, "_ZL%d%s" % (len(SYMBOL), SYMBOL))
    address = next(int(fields[0], 16) for fields in map(str.split, listing.splitlines())
                   if len(fields) == 3 and fields[2] in names)
    data = bytearray(open(image_path, "rb").read())
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        sys.exit("%s: not a PE image" % image_path)
    sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], \
        struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x20B:
        sys.exit("%s: not a PE32+ image" % image_path)
    rva = address - struct.unpack_from("<Q", data, optional + 24)[0]
    if struct.unpack_from("<I", data, optional + 108)[0] <= DESCRIPTION_ENTRY:
        sys.exit("%s: no room for the description directory" % image_path)
    # The text's length, read where its section lies in the file.
    table = optional + optional_size
    for k in range(sections):
        virtual_size, virtual_address, _, raw_offset = struct.unpack_from(
            "<IIII", data, table + 40 * k + 8)
        if virtual_address <= rva < virtual_address + virtual_size:
            start = raw_offset + rva - virtual_address
            size = data.index(b"\0", start) - start + 1
            break
    else:
        sys.exit("%s: %s lies in no section" % (image_path, SYMBOL))
    struct.pack_into("<II", data, optional + 112 + 8 * DESCRIPTION_ENTRY, rva, size)
    with open(image_path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(*sys.argv[1:])
