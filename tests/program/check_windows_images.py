"""Both programs load on every Windows since 7 SP1 and take no library from their own folder.

Reads each program's import table (objdump -p of the toolchain) and holds it to
tests/program/windows_imports.txt: every imported function is listed there with the first Windows
that has it, none is newer than Windows 7 SP1, and each comes from a library Windows never takes
from the program's folder (its known DLLs, and the common controls through the manifest). What the
table marks "late" (looked up when first needed) is never imported, and the programs name it.
And each program's load configuration, as Windows finds it, asks for what Windows loads on the
program's behalf from the system folder only (DependentLoadFlags).
    check_windows_images.py OBJDUMP TABLE PROGRAM...
"""

import pathlib
import re
import struct
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "cmake"))
from point_load_config import LOAD_CONFIG_ENTRY, ImageLayout  # noqa: E402

WINDOWS = {
    "2000": (5, 0),
    "XP": (5, 1),
    "XP-SP1": (5, 1, 1),
    "XP-x64": (5, 2),
    "Vista": (6, 0),
    "7": (6, 1),
    "7-KB2533623": (6, 1, 1),
    "8": (6, 2),
    "8.1": (6, 3),
    "10-1607": (10, 0, 14393),
}
OLDEST = "7"
AT_START = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "msvcrt.dll", "ntdll.dll", "comctl32.dll"}


def read_table(path):
    table = {}
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        fields = line.split("#", 1)[0].split()
        if not fields:
            continue
        if len(fields) not in (3, 4) or fields[2] not in WINDOWS or fields[3:] not in ([], ["late"]):
            sys.exit(f"{path}:{number}: expected: library function first-Windows [late]")
        table[(fields[0].lower(), fields[1])] = (fields[2], fields[3:] == ["late"])
    return table


def imports_of(objdump, program):
    listing = subprocess.run([objdump, "-p", program], check=True, capture_output=True, text=True).stdout
    imports = set()
    library = None
    for line in listing.splitlines():
        found = re.match(r"\s*DLL Name: (\S+)", line)
        if found:
            library = found.group(1).lower()
        elif not line.strip():
            library = None
        elif library:
            entry = re.match(r"\s*[0-9a-f]+\s+\d+\s+(\S+)", line)
            if entry:
                imports.add((library, entry.group(1)))
    if not imports:
        sys.exit(f"{program}: no import table read")
    return imports


LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x800


def load_configuration_fault(program):
    """What keeps Windows from reading the program's DependentLoadFlags as the system folder's."""
    data = open(program, "rb").read()
    layout = ImageLayout(data)
    rva, size = struct.unpack_from("<II", data, layout.entry(LOAD_CONFIG_ENTRY))
    offset = layout.file_offset(rva) if rva else None
    if offset is None:
        return "no load configuration"
    # DependentLoadFlags follows CSDVersion: at 78 in the 64-bit structure, at 54 in the 32-bit one.
    flags_at = 78 if layout.wide else 54
    own_size = struct.unpack_from("<I", data, offset)[0]
    if own_size != size or own_size < flags_at + 2:
        return f"a load configuration of {own_size} bytes, its entry says {size}"
    flags = struct.unpack_from("<H", data, offset + flags_at)[0]
    if flags != LOAD_LIBRARY_SEARCH_SYSTEM32:
        return f"DependentLoadFlags {flags:#x}"
    return None


def main():
    objdump, table_path, *programs = sys.argv[1:]
    table = read_table(table_path)
    faults = []
    imported = set()
    for program in programs:
        fault = load_configuration_fault(program)
        if fault:
            faults.append(f"{program}: {fault}, not the system folder's only")
        for library, function in sorted(imports_of(objdump, program)):
            imported.add((library, function))
            where = f"{program}: {library} {function}"
            if library not in AT_START:
                faults.append(f"{where}: imported from a library Windows may take from the program's folder")
            listed = table.get((library, function))
            if not listed:
                faults.append(f"{where}: not in {table_path}; add it with the first Windows that has it")
            elif WINDOWS[listed[0]] > WINDOWS[OLDEST]:
                faults.append(f"{where}: first in Windows {listed[0]}, newer than Windows 7 SP1")
            elif listed[1]:
                faults.append(f"{where}: imported, but marked late: to be loaded when first needed")
    contents = b"".join(open(program, "rb").read() for program in programs)
    newer = []
    for (library, function), (first, late) in sorted(table.items()):
        if not late:
            continue
        if (library, function) in imported:
            continue  # told above
        if b"\0" + function.encode() + b"\0" not in contents:
            faults.append(f"{library} {function}: marked late, but no program looks it up")
        if WINDOWS[first] > WINDOWS[OLDEST]:
            newer.append(f"{function} ({library}, Windows {first})")
    for fault in faults:
        print(fault)
    print("newer than Windows 7 SP1, looked up when first needed:", ", ".join(newer))
    print(f"{len(imported)} imports and the load configurations of {len(programs)} programs checked, "
          f"{len(faults)} faults")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
