"""Sets a PE image's checksum field to the image's checksum, as Windows's
own CheckSumMappedFile computes it: the file's 16-bit words added with their
carries folded back in, the field itself left out, plus the file's length.
Run last: any later change to the image makes it wrong again.

    python3 pe-checksum.py IMAGE
"""
import array
import struct
import sys


def main(image_path):
    data = bytearray(open(image_path, "rb").read())
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        sys.exit("%s: not a PE image" % image_path)
    field = pe + 24 + 64  # in the optional header, alike in PE32 and PE32+
    struct.pack_into("<I", data, field, 0)
    words = array.array("H", bytes(data) + b"\0" * (len(data) % 2))
    if sys.byteorder != "little":
        words.byteswap()
    total = sum(words)
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    struct.pack_into("<I", data, field, (total + len(data)) & 0xFFFFFFFF)
    with open(image_path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(*sys.argv[1:])
