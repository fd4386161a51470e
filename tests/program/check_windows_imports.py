"""Both programs load on every Windows since 7 SP1, and take at start only what Windows protects.

Reads each program's import table (objdump -p of the toolchain) and holds it to
tests/program/windows_imports.txt: every imported function is listed there with the first Windows
that has it, none is newer than Windows 7 SP1, and each comes from a library Windows never takes
from the program's folder (its known DLLs, and the common controls through the manifest). What the
table marks "late" (looked up when first needed) is never imported, and the programs name it.
    check_windows_imports.py OBJDUMP TABLE PROGRAM...
"""

import re
import subprocess
import sys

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


def main():
    objdump, table_path, *programs = sys.argv[1:]
    table = read_table(table_path)
    faults = []
    imported = set()
    for program in programs:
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
    print(f"{len(imported)} imports of {len(programs)} programs checked, {len(faults)} faults")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
