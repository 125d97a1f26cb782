-- wrk script for scripts/soak: each thread asks for one reaction over and over and checks that
-- every answer is exactly that reaction's page. Usage: wrk ... -s scripts/lib/soak.lua -- DIR
-- where DIR holds, for thread N (from 1), "target.N" (path and query) and "page.N" (the page).

local threads = {}
local next_id = 1

function setup(thread)
   thread:set("id", next_id)
   table.insert(threads, thread)
   next_id = next_id + 1
end

local function slurp(path)
   local file = assert(io.open(path, "rb"))
   local content = file:read("*a")
   file:close()
   return content
end

function init(args)
   local dir = args[1]
   local count = tonumber(slurp(dir .. "/count"))
   local slot = (id - 1) % count + 1
   wrk.path = slurp(dir .. "/target." .. slot)
   expected = slurp(dir .. "/page." .. slot)
   answers = 0
   wrong = 0
   first_wrong = ""
end

function response(status, headers, body)
   answers = answers + 1
   if status ~= 200 or body ~= expected then
      if wrong == 0 then
         first_wrong = "status " .. status .. " for " .. wrk.path .. ": " .. body:sub(1, 200)
      end
      wrong = wrong + 1
   end
end

function done(summary, latency, requests)
   local answers, wrong = 0, 0
   for _, thread in ipairs(threads) do
      answers = answers + thread:get("answers")
      wrong = wrong + thread:get("wrong")
      if thread:get("wrong") > 0 then
         io.stderr:write("first wrong answer: " .. thread:get("first_wrong") .. "\n")
      end
   end
   local e = summary.errors
   io.write(string.format("soak: answers checked %d, wrong %d, socket errors %d\n", answers,
                          wrong, e.connect + e.read + e.write + e.timeout))
end
