#!/usr/bin/env python3
"""Validates kestrova-cli's JSON documents against the schema: validate_documents.py SCHEMA FILE...

Each file holds one document. Uses Debian's python3-jsonschema (JSON Schema draft 2020-12)."""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is missing: scripts/install-deps.sh installs it", file=sys.stderr)
    sys.exit(2)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    whole = jsonschema.Draft202012Validator(schema)
    failed = 0
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as f:
            document = json.load(f)
        if whole.is_valid(document):
            continue
        failed += 1
        # The definition the document names says more than "is not valid under any of the given schemas".
        name = str(document.get("command", "kestrova-cli")).replace("-", "_") + "_document"
        own = jsonschema.Draft202012Validator({"$ref": "#/$defs/" + name, "$defs": schema["$defs"]})
        print(path + ":", file=sys.stderr)
        for error in own.iter_errors(document):
            where = "/".join(str(p) for p in error.absolute_path) or "(document)"
            print("  " + where + ": " + error.message[:300], file=sys.stderr)
    print(f"{len(sys.argv) - 2 - failed} valid, {failed} invalid")
    sys.exit(1 if failed else 0)


main()
