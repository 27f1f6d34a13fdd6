#include "basedeps/thread_pool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

namespace {

// Above this many workers, a pool with a short queue halves itself (not below it).
constexpr size_t kShrinkFloor = 64;

// The pool whose worker runs on this thread, so that a task never waits for itself.
thread_local const void* t_worker_of = nullptr;

void joinAll(std::vector<std::thread>& threads) {
  for (std::thread& t : threads) {
    if (!t.joinable()) continue;
    if (t.get_id() == std::this_thread::get_id()) {
      t.detach();  // a task stopping its own pool: it cannot join itself
    } else {
      t.join();
    }
  }
}

}  // namespace

bool TolmThreadPool::Task::operator<(const Task& other) const {
  if (priority != other.priority) return priority < other.priority;
  return time > other.time;
}

struct TolmThreadPool::Impl {
  std::mutex mutex;                                          // guards everything up to `stopped`
  std::condition_variable wake;                              // workers: a task, a retirement or stop
  std::condition_variable retired;                           // adjustThreadCount waiting for idle workers to go
  std::vector<Task> heap;                                    // binary max-heap of queued tasks
  std::unordered_map<std::thread::id, std::thread> workers;  // live worker threads
  std::vector<std::thread> finished;                         // retired threads not yet joined
  size_t target = 0;                                         // the worker count asked for
  size_t idle = 0;                                           // live workers waiting for a task
  bool stopped = false;

  std::mutex names_mutex;
  std::vector<std::string> running_names;

  // Starts one worker; throws std::system_error when no thread can be started.
  void spawnLocked() {
    std::thread thread([this] { workerLoop(); });
    const std::thread::id id = thread.get_id();
    workers.emplace(id, std::move(thread));
  }

  // Grows at once; surplus workers leave as soon as they find the queue empty.
  void setCountLocked(size_t count) {
    target = count;
    while (workers.size() < target) spawnLocked();
    if (workers.size() > target) wake.notify_all();
  }

  std::vector<std::thread> takeFinishedLocked() { return std::exchange(finished, {}); }

  bool idleSurplusGoneLocked() const { return stopped || workers.size() <= target || idle == 0; }

  void workerLoop() {
    t_worker_of = this;
    std::unique_lock lock(mutex);
    for (;;) {
      ++idle;
      wake.wait(lock, [this] { return stopped || !heap.empty() || workers.size() > target; });
      --idle;
      if (stopped || heap.empty()) break;  // stopped, or one worker more than asked for
      std::pop_heap(heap.begin(), heap.end());
      Task task = std::move(heap.back());
      heap.pop_back();
      // Pass the wake-up on when more tasks wait, so none is left behind.
      if (!heap.empty() && idle > 0) wake.notify_one();
      if (idle == 0) retired.notify_all();
      lock.unlock();
      (*task.function)();
      task = Task{};  // release what the task captured before taking the lock again
      lock.lock();
    }
    if (auto it = workers.find(std::this_thread::get_id()); it != workers.end()) {
      finished.push_back(std::move(it->second));
      workers.erase(it);
    }
    retired.notify_all();
  }

  void addRunningName(const std::string& name) {
    std::lock_guard lock(names_mutex);
    running_names.push_back(name);
  }

  void removeRunningName(const std::string& name) {
    std::lock_guard lock(names_mutex);
    auto it = std::find(running_names.begin(), running_names.end(), name);
    if (it != running_names.end()) running_names.erase(it);
  }
};

TolmThreadPool& TolmThreadPool::getInstance() {
  static TolmThreadPool pool;
  return pool;
}

TolmThreadPool::TolmThreadPool(size_t workers) : impl_(std::make_unique<Impl>()) {
  std::lock_guard lock(impl_->mutex);
  impl_->setCountLocked(workers);
}

TolmThreadPool::~TolmThreadPool() { stop(); }

std::future<void> TolmThreadPool::submit(Priority priority, std::string name, std::function<void()> fn) {
  auto job = std::make_shared<std::packaged_task<void()>>(std::move(fn));
  std::future<void> future = job->get_future();
  Impl& pool = *impl_;
  std::vector<std::thread> finished;
  {
    std::lock_guard lock(pool.mutex);
    if (pool.stopped) throw std::runtime_error("ThreadPool is stopped!");
    if (!pool.heap.empty() && pool.target <= pool.heap.size()) {
      pool.setCountLocked(pool.target + 1);
    }

    Task task;
    task.function = std::make_shared<std::function<void()>>([&pool, job, name] {
      pool.addRunningName(name);
      (*job)();
      pool.removeRunningName(name);
    });
    task.priority = priority;
    task.time = std::chrono::steady_clock::now();
    task.name = std::move(name);
    pool.heap.push_back(std::move(task));
    std::push_heap(pool.heap.begin(), pool.heap.end());

    // Long tasks (play loops) may hold every worker: a queued task then gets a
    // worker of its own, which leaves once it finds the queue empty again.
    if (pool.idle < pool.heap.size()) {
      try {
        pool.spawnLocked();
      } catch (const std::system_error&) {
        // The task stays queued and runs when a worker is free.
      }
    }

    if (pool.target > kShrinkFloor && pool.heap.size() <= pool.target / 2) {
      pool.setCountLocked(std::max(pool.target / 2, kShrinkFloor));
    }
    finished = pool.takeFinishedLocked();
  }
  pool.wake.notify_one();
  joinAll(finished);
  return future;
}

void TolmThreadPool::adjustThreadCount(size_t count, bool wait_idle) {
  Impl& pool = *impl_;
  std::vector<std::thread> finished;
  {
    std::unique_lock lock(pool.mutex);
    if (pool.stopped) return;
    pool.setCountLocked(count);
    // Busy workers leave after their task; only idle ones are waited for, and
    // never from a worker of this pool.
    if (wait_idle && t_worker_of != &pool) {
      pool.retired.wait(lock, [&pool] { return pool.idleSurplusGoneLocked(); });
    }
    finished = pool.takeFinishedLocked();
  }
  joinAll(finished);
}

size_t TolmThreadPool::threadCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->target;
}

std::vector<std::string> TolmThreadPool::runningTaskNames() const {
  std::lock_guard lock(impl_->names_mutex);
  return impl_->running_names;
}

void TolmThreadPool::stop() {
  Impl& pool = *impl_;
  std::vector<Task> dropped;
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(pool.mutex);
    pool.stopped = true;
    pool.target = 0;
    dropped.swap(pool.heap);
    threads = pool.takeFinishedLocked();
    for (auto& [id, thread] : pool.workers) threads.push_back(std::move(thread));
    pool.workers.clear();
  }
  pool.wake.notify_all();
  pool.retired.notify_all();
  dropped.clear();  // the futures of dropped tasks report a broken promise
  joinAll(threads);
}
