"""Points a linked Windows program's load configuration entry at its _load_config_used.

The linker of binutils 2.40 (Debian 12's mingw-w64) leaves the entry of the PE data directory
empty although the program defines the structure (src/platform/windows_common/system_library.cpp),
so Windows would never read it. Run after each link:
    point_load_config.py NM PROGRAM
NM is the toolchain's nm, which finds the symbol's address; the entry's size is the structure's
own first field, as Windows expects. tests/program/check_windows_images.py reads the entry back
through image_layout and file_offset.
"""

import re
import struct
import subprocess
import sys

LOAD_CONFIG_ENTRY = 10


class ImageLayout:
    """Where a PE image's parts lie in its file."""

    def __init__(self, data: bytes):
        header = struct.unpack_from("<I", data, 0x3C)[0]
        if data[header : header + 4] != b"PE\0\0":
            raise ValueError("no PE image")
        sections, optional_size = struct.unpack_from("<H12xH", data, header + 6)
        optional = header + 24
        self.wide = struct.unpack_from("<H", data, optional)[0] == 0x20B  # PE32+
        if self.wide:
            self.image_base = struct.unpack_from("<Q", data, optional + 24)[0]
            self.directory = optional + 112
        else:
            self.image_base = struct.unpack_from("<I", data, optional + 28)[0]
            self.directory = optional + 96
        self.sections = [
            struct.unpack_from("<4I", data, optional + optional_size + 40 * index + 8) for index in range(sections)
        ]

    def entry(self, index: int) -> int:
        """The file offset of data directory entry `index` (its address, then its size)."""
        return self.directory + 8 * index

    def file_offset(self, rva: int):
        for virtual_size, virtual_address, raw_size, raw_offset in self.sections:
            if virtual_address <= rva < virtual_address + max(virtual_size, raw_size):
                return raw_offset + rva - virtual_address
        return None


def symbol_address(nm: str, program: str) -> int:
    listing = subprocess.run([nm, program], check=True, capture_output=True, text=True).stdout
    # The 32-bit toolchain puts an underscore before every C name.
    found = re.search(r"^([0-9a-fA-F]+) \w _?_load_config_used$", listing, re.MULTILINE)
    if not found:
        sys.exit(f"{program} has no _load_config_used")
    return int(found.group(1), 16)


def main() -> None:
    nm, program = sys.argv[1:3]
    address = symbol_address(nm, program)
    with open(program, "r+b") as image:
        data = bytearray(image.read())
        layout = ImageLayout(data)
        rva = address - layout.image_base
        offset = layout.file_offset(rva)
        if offset is None:
            sys.exit(f"{program}: _load_config_used lies in no section")
        size = struct.unpack_from("<I", data, offset)[0]
        struct.pack_into("<II", data, layout.entry(LOAD_CONFIG_ENTRY), rva, size)
        image.seek(0)
        image.write(data)


if __name__ == "__main__":
    main()
