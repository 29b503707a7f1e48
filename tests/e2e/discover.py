"""Lists the e2e test classes for CMake, one "MODULE CLASS" line each: every class of every module
here that derives from WineTest or unittest.TestCase, directly or through another class of its
module. Fails, naming the file, when a test class lies in a module whose name CTest would not run
(not test_*.py) or when a test_*.py holds none, so that no test can drop out unseen."""

import ast
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BASES = {"WineTest", "TestCase"}


def base_name(node):
    """The last name of a base-class expression: WineTest, testcase.WineTest, unittest.TestCase."""
    if isinstance(node, ast.Name):
        return node.id
    if isinstance(node, ast.Attribute):
        return node.attr
    return None


def test_classes(path):
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read(), path)
    found = []
    bases = set(BASES)
    for node in tree.body:  # in order, so a class may derive from one above it
        if isinstance(node, ast.ClassDef) and any(base_name(b) in bases for b in node.bases):
            found.append(node.name)
            bases.add(node.name)
    return found


def main():
    errors, lines = [], []
    for name in sorted(os.listdir(HERE)):
        if not name.endswith(".py") or name == "testcase.py":  # testcase.py defines WineTest itself
            continue
        classes = test_classes(os.path.join(HERE, name))
        module = name[:-3]
        if module.startswith("test_"):
            if not classes:
                errors.append("%s holds no test class" % name)
            lines += ["%s %s" % (module, c) for c in classes]
        elif classes:
            errors.append("%s holds test classes (%s) but is not named test_*.py" % (name, ", ".join(classes)))
    if errors:
        print("\n".join(errors), file=sys.stderr)
        return 1
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
