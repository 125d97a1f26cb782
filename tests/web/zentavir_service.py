"""zentavir-service started for a test on 127.0.0.1 with any free port."""

import subprocess


class Service:
    def __init__(self, program):
        self.process = subprocess.Popen(
            [program, "--port", "0"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True
        )
        line = self.process.stdout.readline()
        prefix = "zentavir-service: listening on "
        if not line.startswith(prefix):
            self.process.kill()
            self.process.wait()
            raise RuntimeError("the service did not start: " + line)
        self.url = line[len(prefix):].strip()

    def close(self):
        self.process.terminate()
        self.process.wait(10)
