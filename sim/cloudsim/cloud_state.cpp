/*
 * Turns a JSON fixture into the simulated cloud's accounts, devices and lookup tables, then
 * answers and changes them for the server's request threads. Loading fills a local object without
 * locking; afterwards each query or change holds mutex_ and results are handed out as copies, so a
 * caller changes the state only through these methods. Some calls work in sequence: a sound must
 * be expected before it can be kept and listed, and a device token is known only once issued.
 * Changes stay in memory and are not written back to the fixture file.
 */
#include "cloud_state.h"

#include <ctime>
#include <fstream>
#include <stdexcept>

#include "device_passwords.h"
#include "signatures.h"

namespace cloudsim {

namespace {

// A missing key and a value that is not a string both give the fallback, so a phone written as a
// number reads as empty. An empty string counts as present and is returned as it is.
std::string text(const Json& object, const char* key, std::string fallback = {}) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// Only a JSON true counts; 1 and "true" read as false.
bool flag(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

// "host:8443" gives "host" and "[::1]:8443" gives "::1". The bracket case comes first because an
// IPv6 address has colons of its own.
std::string hostWithoutPort(const std::string& host) {
  if (!host.empty() && host.front() == '[') return host.substr(1, host.find(']') - 1);
  const auto colon = host.rfind(':');
  return colon == std::string::npos ? host : host.substr(0, colon);
}

// The member, or an empty object or list that lives as long as the program.
const Json& section(const Json& object, const char* key, bool list) {
  // Static because the function returns a reference, which would dangle if it pointed to a local
  // object.
  static const Json emptyObject = Json::object();
  static const Json emptyList = Json::array();
  const auto found = object.find(key);
  // A member of the wrong kind counts as absent, so "accounts" given as an object loads no
  // accounts instead of failing.
  if (found != object.end() && (list ? found->is_array() : found->is_object())) return *found;
  return list ? emptyList : emptyObject;
}

// Takes no lock, so accountGatewayKeys can call it while holding mutex_. An absent service gives
// empty keys.
ServiceKeys keysOf(const Json& services, const char* name) {
  const auto found = services.find(name);
  if (found == services.end() || !found->is_object()) return {};
  return {text(*found, "accessKey"), text(*found, "secretKey")};
}

}  // namespace

// A mutex cannot be moved, so the new object starts with its own and takes over the data by
// assignment.
CloudState::CloudState(CloudState&& other) noexcept { *this = std::move(other); }

CloudState& CloudState::operator=(CloudState&& other) noexcept {
  // Must come before the lock, which would otherwise be given the same mutex twice.
  if (this == &other) return *this;
  // Locks both mutexes with deadlock avoidance, so two threads assigning in opposite directions
  // cannot block each other.
  std::scoped_lock lock(mutex_, other.mutex_);
  hostRegions_ = std::move(other.hostRegions_);
  countries_ = std::move(other.countries_);
  accounts_ = std::move(other.accounts_);
  devices_ = std::move(other.devices_);
  deviceAuth_ = std::move(other.deviceAuth_);
  deviceReset_ = std::move(other.deviceReset_);
  deviceTokens_ = std::move(other.deviceTokens_);
  delays_ = std::move(other.delays_);
  accountGateway_ = std::move(other.accountGateway_);
  forced_ = std::move(other.forced_);
  initStrings_ = std::move(other.initStrings_);
  addedMessages_ = std::move(other.addedMessages_);
  expiredSessions_ = std::move(other.expiredSessions_);
  failedHosts_ = std::move(other.failedHosts_);
  nvrBindRequests_ = std::move(other.nvrBindRequests_);
  pendingSounds_ = std::move(other.pendingSounds_);
  uploadedSounds_ = std::move(other.uploadedSounds_);
  fixture_ = std::move(other.fixture_);
  return *this;
}

CloudState CloudState::fromFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read the fixture " + file.string());
  // With exceptions turned off, bad JSON comes back as a discarded value, which lets the error
  // name the file.
  const Json fixture = Json::parse(in, nullptr, false);
  if (fixture.is_discarded()) throw std::runtime_error("the fixture is not JSON: " + file.string());
  return fromJson(fixture);
}

// Needs no lock, as no other thread can reach the state before it is returned. A bad fixture
// throws, either the errors below or the JSON library's own when a value has the wrong type, such
// as a host that is not a string.
CloudState CloudState::fromJson(const Json& fixture) {
  if (!fixture.is_object()) throw std::runtime_error("the fixture is not a JSON object");
  CloudState state;
  state.fixture_ = fixture;
  for (const auto& [region, hosts] : section(fixture, "regions", false).items()) {
    if (!hosts.is_array()) throw std::runtime_error("region " + region + ": hosts must be a list");
    // Turns the fixture's region-to-hosts lists into a host-to-region lookup; a host listed twice
    // keeps the last region. Hosts must be written without a port, because regionOfHost strips it
    // before looking.
    for (const auto& host : hosts) state.hostRegions_[host.get<std::string>()] = region;
  }
  for (const auto& [country, region] : section(fixture, "countries", false).items())
    state.countries_[country] = region.get<std::string>();
  for (const auto& entry : section(fixture, "accounts", true)) {
    Account account;
    // The userid is the one field an account cannot do without; the others fall back to a default
    // when missing.
    if (!entry.contains("userid") || !entry["userid"].is_number_integer())
      throw std::runtime_error("an account needs an integer \"userid\"");
    account.userid = entry["userid"].get<int64_t>();
    account.authkey = text(entry, "authkey");
    account.region = text(entry, "region", "1");
    account.email = text(entry, "email");
    account.phone = text(entry, "phone");
    account.password = text(entry, "password");
    account.name = text(entry, "name");
    // The account's own copy of its entry: setProfileText and setAccountFlag write here, and
    // fixture_ keeps the loaded values.
    account.fixture = entry;
    state.accounts_.push_back(account);
  }
  for (const auto& entry : section(fixture, "devices", true)) {
    Device device;
    device.did = text(entry, "did");
    if (device.did.empty()) throw std::runtime_error("a device needs a \"did\"");
    // Owner 0 means the device is bound to nobody; addDevice and removeDevice depend on it.
    device.owner = entry.value("owner", int64_t{0});
    device.record = sealDevicePasswords(entry, entry.value("record", Json::object()));
    // Overrides any "did" inside the record, so the listed id always equals the key in devices_.
    device.record["did"] = device.did;
    device.publicInfo = entry.value("public", Json::object());
    device.p2pDid = text(entry, "p2pDid", device.did);
    device.restricted = flag(entry, "restricted");
    device.turkish = flag(entry, "turkish");
    device.jointPurchase = flag(entry, "jointPurchase");
    for (const auto& user : entry.value("sharedWith", Json::array()))
      if (user.is_number_integer()) device.sharedWith.insert(user.get<int64_t>());
    device.fixture = entry;
    // A did that appears twice keeps the later entry. Accounts differ: duplicates are all kept and
    // the lookups take the first match.
    state.devices_[device.did] = device;
  }
  const Json& services = section(fixture, "services", false);
  state.deviceAuth_ = keysOf(services, "deviceAuth");
  state.deviceReset_ = keysOf(services, "deviceReset");
  state.accountGateway_ = section(services, "accountGateway", false);
  state.fixture_ = fixture;
  for (const auto& [path, ms] : section(fixture, "delays", false).items()) state.delays_[path] = ms.get<int>();
  return state;
}

// Accepts a Host header as it came, with or without a port.
std::optional<std::string> CloudState::regionOfHost(const std::string& host) const {
  std::lock_guard lock(mutex_);
  const auto found = hostRegions_.find(hostWithoutPort(host));
  if (found == hostRegions_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> CloudState::regionOfCountry(const std::string& countryCode) const {
  std::lock_guard lock(mutex_);
  const auto found = countries_.find(countryCode);
  if (found == countries_.end()) return std::nullopt;
  return found->second;
}

// Without a region the region check is skipped. An account that has no authkey holds an empty one,
// so an empty key is refused before the comparison. An expired session fails even with the right
// key, until renewSession is called.
std::optional<Account> CloudState::authenticate(int64_t userid, const std::string& authkey,
                                                const std::optional<std::string>& region) const {
  std::lock_guard lock(mutex_);
  for (const auto& account : accounts_) {
    if (account.userid == userid && !authkey.empty() && account.authkey == authkey &&
        (!region || *region == account.region) && !expiredSessions_.count(userid))
      return account;
  }
  return std::nullopt;
}

// The check for an empty email keeps accounts without one from matching an empty login. A login
// does not lift an expired session by itself; that takes renewSession.
std::optional<Account> CloudState::loginByEmail(const std::string& email, const std::string& password) const {
  std::lock_guard lock(mutex_);
  for (const auto& account : accounts_)
    if (!email.empty() && account.email == email && account.password == password) return account;
  return std::nullopt;
}

std::optional<Account> CloudState::loginByPhone(const std::string& phone, const std::string& password) const {
  std::lock_guard lock(mutex_);
  for (const auto& account : accounts_)
    if (!phone.empty() && account.phone == phone && account.password == password) return account;
  return std::nullopt;
}

// With owner 7 and a share for 9, user 7 gets the record as stored and user 9 gets a copy with
// "doubleCheck" set to "7". An owner who is also in sharedWith still sees the device once. Extra
// elements come last, unchecked against the devices.
Json CloudState::deviceList(int64_t userid) const {
  std::lock_guard lock(mutex_);
  Json list = Json::array();
  for (const auto& [did, device] : devices_) {
    if (device.owner == userid) list.push_back(device.record);
    if (device.owner != 0 && device.owner != userid && device.sharedWith.count(userid) != 0) {
      Json shared = device.record;
      shared["doubleCheck"] = std::to_string(device.owner);
      list.push_back(std::move(shared));
    }
  }
  if (const auto extras = listExtras_.find(userid); extras != listExtras_.end())
    for (const Json& element : extras->second) list.push_back(element);
  return list;
}

// Replaces the user's earlier extras rather than adding to them; an empty list removes them.
void CloudState::setListExtras(int64_t userid, Json elements) {
  std::lock_guard lock(mutex_);
  if (elements.empty())
    listExtras_.erase(userid);
  else
    listExtras_[userid] = std::move(elements);
}

// Returns the count before this request: 0 for the first, 1 for the second.
int64_t CloudState::countNvrBindRequest(const std::string& did) {
  std::lock_guard lock(mutex_);
  return nvrBindRequests_[did]++;
}

std::optional<Device> CloudState::device(const std::string& did) const {
  std::lock_guard lock(mutex_);
  const auto found = devices_.find(did);
  if (found == devices_.end()) return std::nullopt;
  return found->second;
}

// Binds a device that is unknown or has no owner. One that is already bound is left untouched,
// even when the caller owns it, and otherOwner is written only for OwnedByOther.
AddOutcome CloudState::addDevice(int64_t userid, const std::string& did, Json record, int64_t* otherOwner) {
  std::lock_guard lock(mutex_);
  auto found = devices_.find(did);
  if (found != devices_.end() && found->second.owner != 0) {
    if (found->second.owner == userid) return AddOutcome::AlreadyOwned;
    if (otherOwner) *otherOwner = found->second.owner;
    return AddOutcome::OwnedByOther;
  }
  // Creates the entry for an unknown did, or reuses that of an unbound device, which keeps its
  // fixture, public info and flags.
  Device& device = devices_[did];
  device.did = did;
  device.owner = userid;
  if (device.p2pDid.empty()) device.p2pDid = did;
  record["did"] = did;
  // The cloud stamps the binding with its UTC time.
  if (!record.contains("time")) {
    // A time given by the caller is kept. gmtime_r fills a local struct, where gmtime would share
    // one buffer between threads.
    const std::time_t now = std::time(nullptr);
    char text[32] = {};
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    record["time"] = text;
  }
  device.record = std::move(record);
  return AddOutcome::Added;
}

// Only the owner may update, not a user it is shared with. The info is replaced as a whole, while
// an empty nickname keeps the old name.
bool CloudState::updateDevice(int64_t userid, const std::string& did, const Json& info, const std::string& nickname) {
  std::lock_guard lock(mutex_);
  const auto found = devices_.find(did);
  if (found == devices_.end() || found->second.owner != userid) return false;
  found->second.record["info"] = info;
  if (!nickname.empty()) found->second.record["name"] = nickname;
  return true;
}

// Works only for a device whose fixture has a "cloud" object; for others it returns false and adds
// nothing.
bool CloudState::setCloudActivation(const std::string& did, bool on) {
  std::lock_guard lock(mutex_);
  const auto found = devices_.find(did);
  if (found == devices_.end()) return false;
  Json& fixture = found->second.fixture;
  if (!fixture.contains("cloud") || !fixture["cloud"].is_object()) return false;
  // The index operator adds a null member when "info" is missing, which the next line turns into
  // an object.
  Json& info = fixture["cloud"]["info"];
  if (!info.is_object()) info = Json::object();
  info["activation"] = on ? 1 : 0;
  return true;
}

bool CloudState::setBirdAction(const std::string& did, bool on) {
  std::lock_guard lock(mutex_);
  const auto found = devices_.find(did);
  if (found == devices_.end()) return false;
  Json& fixture = found->second.fixture;
  if (!fixture.contains("cloud") || !fixture["cloud"].is_object()) return false;
  Json& bird = fixture["cloud"]["bird"];
  if (!bird.is_object()) bird = Json::object();
  // Stored as a boolean, unlike the activation above, which is the number 1 or 0.
  bird["action"] = on;
  return true;
}

RemoveOutcome CloudState::removeDevice(int64_t userid, const std::string& did) {
  std::lock_guard lock(mutex_);
  const auto found = devices_.find(did);
  // A released device stays in devices_ with owner 0, so it has to be treated like an unknown one
  // here.
  if (found == devices_.end() || found->second.owner == 0) return RemoveOutcome::NotBound;
  Device& device = found->second;
  // Checked before ownership, so a user who was given a share drops only that share and the owner
  // keeps the device.
  if (device.sharedWith.erase(userid) != 0) return RemoveOutcome::Removed;
  if (device.owner != userid) return RemoveOutcome::NotYours;
  // The owner's removal also ends every share and cuts the record down to its did. The entry
  // itself stays, so addDevice can bind the device again with its fixture intact.
  device.owner = 0;
  device.sharedWith.clear();
  device.record = Json{{"did", did}};
  return RemoveOutcome::Removed;
}

std::string CloudState::issueDeviceToken(const std::string& did) {
  // Derived from the did alone, so the same device gets the same token each time. The hash needs
  // no shared state and is made before taking the lock.
  const std::string token = "dt-" + md5Hex("device-token:" + did).substr(0, 24);
  std::lock_guard lock(mutex_);
  deviceTokens_.insert(token);
  return token;
}

bool CloudState::knowsDeviceToken(const std::string& token) const {
  std::lock_guard lock(mutex_);
  return deviceTokens_.count(token) != 0;
}

ServiceKeys CloudState::accountGatewayKeys(const std::string& clientMark) const {
  std::lock_guard lock(mutex_);
  const ServiceKeys own = keysOf(accountGateway_, clientMark.c_str());
  // The secret key decides: a mark with an access key but no secret key gets both keys from
  // "default".
  return own.secretKey.empty() ? keysOf(accountGateway_, "default") : own;
}

// The first account that matches in any field wins, so one account's name can come before a later
// account's email. Empty text is refused because unset fields are empty too.
std::optional<Account> CloudState::findAccount(const std::string& text, bool skipName) const {
  std::lock_guard lock(mutex_);
  if (text.empty()) return std::nullopt;
  for (const auto& account : accounts_)
    if (account.email == text || account.phone == text || (!skipName && account.name == text)) return account;
  return std::nullopt;
}

std::optional<Account> CloudState::account(int64_t userid) const {
  std::lock_guard lock(mutex_);
  for (const auto& account : accounts_)
    if (account.userid == userid) return account;
  return std::nullopt;
}

// Fails for an unknown user, a wrong old password or an empty new one. The authkey is not changed,
// so sessions already open go on working.
bool CloudState::changePassword(int64_t userid, const std::string& oldPassword, const std::string& newPassword) {
  std::lock_guard lock(mutex_);
  for (auto& account : accounts_) {
    if (account.userid != userid) continue;
    if (account.password != oldPassword || newPassword.empty()) return false;
    account.password = newPassword;
    return true;
  }
  return false;
}

// Takes mutex_ itself, so setRealname and setAvatar call it without holding the lock. A missing
// profile is created first.
bool CloudState::setProfileText(int64_t userid, const char* field, const std::string& value) {
  std::lock_guard lock(mutex_);
  for (auto& account : accounts_) {
    if (account.userid != userid) continue;
    if (!account.fixture.contains("profile") || !account.fixture["profile"].is_object())
      account.fixture["profile"] = Json::object();
    account.fixture["profile"][field] = value;
    return true;
  }
  return false;
}

bool CloudState::setRealname(int64_t userid, const std::string& realname) {
  return setProfileText(userid, "realname", realname);
}

bool CloudState::setAvatar(int64_t userid, const std::string& address) {
  return setProfileText(userid, "avatar", address);
}

// Each call uses up one step of the plan. With after 1 and times 2, the first call returns
// nothing, the second and third return the forced answer, and the fourth finds the entry gone.
std::optional<CloudState::ForcedAnswer> CloudState::forcedAnswer(const std::string& path) {
  std::lock_guard lock(mutex_);
  const auto found = forced_.find(path);
  if (found == forced_.end()) return std::nullopt;
  if (found->second.after > 0) {
    --found->second.after;
    return std::nullopt;
  }
  // Copied first, because the next line may erase the entry. A remaining count of 0 means no
  // limit, so such an answer stays until it is cleared.
  ForcedAnswer forced = found->second;
  if (found->second.remaining > 0 && --found->second.remaining == 0) forced_.erase(found);
  return forced;
}

// A status of 0 or less clears the path. Forcing a path again replaces its answer and restarts
// both counts; negative counts become 0.
void CloudState::forceAnswer(const std::string& path, int status, Json body, int times, int after) {
  std::lock_guard lock(mutex_);
  if (status <= 0)
    forced_.erase(path);
  else
    forced_[path] = ForcedAnswer{status, std::move(body), times > 0 ? times : 0, after > 0 ? after : 0};
}

int CloudState::delayMs(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = delays_.find(path);
  return found == delays_.end() ? 0 : found->second;
}

void CloudState::setDelay(const std::string& path, int ms) {
  std::lock_guard lock(mutex_);
  if (ms <= 0)
    delays_.erase(path);
  else
    delays_[path] = ms;
}

}  // namespace cloudsim

namespace cloudsim {

// Affects authenticate only; the account's authkey and password stay as they are.
void CloudState::expireSession(int64_t userid) {
  std::lock_guard lock(mutex_);
  expiredSessions_.insert(userid);
}

void CloudState::renewSession(int64_t userid) {
  std::lock_guard lock(mutex_);
  expiredSessions_.erase(userid);
}

bool CloudState::setAccountFlag(int64_t userid, const std::string& flag, bool value) {
  std::lock_guard lock(mutex_);
  for (auto& account : accounts_) {
    if (account.userid != userid) continue;
    // Clearing removes the member instead of storing false, so the entry looks as if the flag had
    // never been set.
    if (value)
      account.fixture[flag] = true;
    else
      account.fixture.erase(flag);
    return true;
  }
  return false;
}

// The host must be given without a port, since hostFailure strips the port from the header before
// looking. A status of 0 or less ends the failure.
void CloudState::failHost(const std::string& host, int status) {
  std::lock_guard lock(mutex_);
  if (status <= 0)
    failedHosts_.erase(host);
  else
    failedHosts_[host] = status;
}

std::optional<int> CloudState::hostFailure(const std::string& hostHeader) const {
  std::lock_guard lock(mutex_);
  const auto found = failedHosts_.find(hostWithoutPort(hostHeader));
  if (found == failedHosts_.end()) return std::nullopt;
  return found->second;
}

// Loading a fixture sets none of these, so a group has no value until setInitString gives it one.
std::optional<std::string> CloudState::initString(const std::string& group) const {
  std::lock_guard lock(mutex_);
  const auto found = initStrings_.find(group);
  if (found == initStrings_.end()) return std::nullopt;
  return found->second;
}

void CloudState::setInitString(const std::string& group, const std::string& value) {
  std::lock_guard lock(mutex_);
  initStrings_[group] = value;
}

// The did is not checked against devices_; messages are kept in the order they were added.
void CloudState::addMessage(const std::string& did, AddedMessage message) {
  std::lock_guard lock(mutex_);
  addedMessages_[did].push_back(std::move(message));
}

// Announces an upload: the token ties the later file to this user and payload. Expecting the same
// token again replaces both.
void CloudState::expectSound(const std::string& token, int64_t userid, Json payload) {
  std::lock_guard lock(mutex_);
  pendingSounds_[token] = {userid, std::move(payload)};
}

// A token works once: the first upload is filed under the user who announced it, and a second one
// with that token returns false.
bool CloudState::keepSound(const std::string& token, const std::string& fileName, const std::string& url) {
  std::lock_guard lock(mutex_);
  const auto found = pendingSounds_.find(token);
  if (found == pendingSounds_.end()) return false;
  auto& list = uploadedSounds_[found->second.first];
  // A user's first sound finds a new null entry, which must become a list before anything is
  // appended.
  if (!list.is_array()) list = Json::array();
  list.push_back(Json{{"name", fileName}, {"url", url}, {"path", fileName}, {"payload", found->second.second.dump()}});
  // Erased last, because the lines above still read the user and payload through this iterator.
  pendingSounds_.erase(found);
  return true;
}

// A user without uploads gets an empty list, not null.
Json CloudState::uploadedSounds(int64_t userid) const {
  std::lock_guard lock(mutex_);
  const auto found = uploadedSounds_.find(userid);
  return found == uploadedSounds_.end() ? Json::array() : found->second;
}

std::vector<CloudState::AddedMessage> CloudState::addedMessages(const std::string& did) const {
  std::lock_guard lock(mutex_);
  const auto found = addedMessages_.find(did);
  return found == addedMessages_.end() ? std::vector<AddedMessage>{} : found->second;
}

}  // namespace cloudsim
