"""Lists the e2e tests for CMake, one "MODULE CLASS METHOD" line each: every test_* method of every
class of every module here that derives from WineTest or unittest.TestCase, directly or through
another class of its module (a method it inherits is listed under each class that has it). Fails, naming the file, when a test class lies in a module whose name CTest would not run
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
    """[(class, [test method, ...])] in the order of the module."""
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read(), path)
    found = []
    methods = {name: [] for name in BASES}
    for node in tree.body:  # in order, so a class may derive from one above it
        if isinstance(node, ast.ClassDef) and any(base_name(b) in methods for b in node.bases):
            own = [n.name for n in node.body if isinstance(n, ast.FunctionDef) and n.name.startswith("test")]
            inherited = [m for b in node.bases for m in methods.get(base_name(b), []) if m not in own]
            methods[node.name] = inherited + own
            found.append((node.name, methods[node.name]))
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
            for c, tests in classes:
                if not tests:
                    errors.append("%s: class %s holds no test" % (name, c))
                lines += ["%s %s %s" % (module, c, t) for t in tests]
        elif classes:
            errors.append("%s holds test classes (%s) but is not named test_*.py"
                          % (name, ", ".join(c for c, _ in classes)))
    if errors:
        print("\n".join(errors), file=sys.stderr)
        return 1
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
