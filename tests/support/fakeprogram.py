"""The tests' fake server program (FakeProgram.h) for the Python suites.

tarnwick-fake-program (tests/tools/FakeProgramTool.cpp) makes the program in
a folder that must not exist yet and answers for it over a pipe; end() has it
remove the program, once nothing runs from there any more.
"""

import json
import subprocess


class FakeProgram:
    def __init__(self, tool, directory):
        self.directory = directory
        self.process = subprocess.Popen([tool, directory], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, encoding="utf-8")
        ready = self.process.stdout.readline()
        if not ready:
            status = self.process.wait()
            raise AssertionError(f"{tool} could not make the fake program in {directory} "
                                 f"(exit status {status})")

    @property
    def pid(self):
        return self.process.pid

    def _ask(self, *command):
        self.process.stdin.write(json.dumps(command) + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise AssertionError(f"the fake program's tool ended on {command[0]}")
        answer = json.loads(line)
        if "error" in answer:
            raise AssertionError(answer["error"])
        return answer["value"]

    def set_manage_script(self, shell):
        self._ask("manage", shell)

    def set_server_script(self, shell):
        self._ask("server", shell)

    def hold_manage_script(self, output, first=""):
        """A management script that waits until release(), then copies its
        request (held_effects()) and prints output, a printf format."""
        self._ask("hold-manage", output, first)

    def release(self):
        self._ask("release")

    def calls(self, script):
        """What node recorded for each call of script ("manage.mjs" or
        "tarnwick.mjs"), oldest first: (arguments, user, request), the
        request decoded, or None when there was none."""
        return [(call["arguments"], call["user"],
                 None if call["request"] is None else json.loads(call["request"]))
                for call in self._ask("calls", script)]

    def held_effects(self):
        return self._ask("held-effects")

    def held_was_terminated(self):
        return self._ask("held-was-terminated")

    def end(self):
        """Removes the program; fails when something still ran from it."""
        if self.process.poll() is None:
            self.process.stdin.close()
        status = self.process.wait(120)
        self.process.stdout.close()
        if status != 0:
            raise AssertionError(f"the fake program in {self.directory} was not removed "
                                 f"(exit status {status})")
